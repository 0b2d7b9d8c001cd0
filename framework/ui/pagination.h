#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/animation_curve.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"

namespace Quillfen::UI {

// Reports how many items a paged list shows; a subclass knows where they come from.
class AbstractPaginatedContentProvider : public engine::Component {
public:
    virtual int ItemCount() const = 0;
};

// An item of a paged list, cloned from a template: it shows the data of item `index`.
class AbstractPaginatedItem : public engine::Component {
public:
    virtual void Init(int index) = 0;
};

// A horizontally scrolling list shown page by page: when enabled it builds one page a viewport
// wide per `itemPerPage` items inside the scroll view's content, each a grid of
// `columnPerPage` columns of item clones, and it scrolls between pages with an eased change.
class PaginatedContent : public engine::Component {
public:
    enum class ContentProviderType { List = 0, ExternalProvider = 1 };

    ContentProviderType dataProvider = ContentProviderType::List;  // authored
    std::vector<engine::Ref<engine::SceneObject>> items;           // authored; only counted
    engine::Ref<AbstractPaginatedContentProvider> provider;        // authored
    engine::Ref<engine::RectTransform> container;                  // authored
    engine::Ref<AbstractPaginatedItem> pageItemPrefab;             // authored
    int itemPerPage = 6;                                           // authored, at least 1
    int columnPerPage = 2;            // authored, from 1 to itemPerPage
    float transitionDuration = 0.2f;  // authored, seconds
    engine::AnimationCurve transitionCurve = engine::AnimationCurve::EaseInOut(0, 0, 1, 1);

    int PageCount() const { return _pageCount; }
    void GoToPage(int pageNumber);
    void SetupExample();
    void OnProviderTypeChanged();

    void OnCreate() override;
    void OnEnable() override;
    void OnUpdate() override;

private:
    int ItemCount() const;
    static int PagesFor(int items, int perPage);
    void BuildPages(int pageCount);

    int _pageCount = 0;
    engine::Ref<engine::ScrollRect> _scrollRect;
    float _scrollTarget = 0;
    float _previousScroll = 0;
    float _currentScroll = 0;
    float _changePageTime = 0;
};

// The page indicator and navigation of a paged list: the page number, and previous and next
// buttons shown only where there is a page to go to.
class Pagination : public engine::Component {
public:
    engine::Ref<PaginatedContent> paginatedContent;       // authored
    engine::Ref<engine::Text> currentPageTextMesh;        // authored
    engine::Ref<engine::SceneObject> previousPageButton;  // authored
    engine::Ref<engine::SceneObject> nextPageButton;      // authored

    void LoadPage(int page);
    void GoToNextPage();
    void GoToPreviousPage();
    void LinkPreviousPageButton();
    void LinkNextPageButton();
    int CurrentPage() const { return _currentPage; }

    void OnEnable() override;

private:
    void UpdatePagination();

    int _currentPage = 0;
};

}  // namespace Quillfen::UI
