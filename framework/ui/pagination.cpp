/*
 * Builds a paged grid of item clones and drives the horizontal scrolling between pages.
 * PaginatedContent turns the item count from its list or provider into a page count and fills the
 * container when enabled; GoToPage then records a target, and OnUpdate moves the scroll view
 * towards it. Pagination holds the current page number and passes its changes through
 * UpdatePagination, which keeps scroll, label and buttons in step. PaginatedContent has to be
 * enabled before Pagination, which reads the page count computed there.
 */
#include "framework/ui/pagination.h"

#include <algorithm>
#include <string>

#include "engine/content/field_range.h"
#include "engine/content/registration.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/type_registry.h"
#include "engine/scene/instantiate.h"
#include "engine/ui/button.h"
#include "engine/ui/layout_group.h"
#include "framework/common/engine_extensions.h"
#include "framework/common/execution_markers.h"

namespace Quillfen::UI {

// Rounds up: at 6 per page, 13 items give 13 / 6 = 2 plus 1 for the remainder, so 3 pages, while
// 12 give 2 and 0 give 0. A perPage below 1 counts as 1, which keeps the divisor off zero.
int PaginatedContent::PagesFor(int items, int perPage) {
    const int per = std::max(1, perPage);
    return items / per + (items % per != 0 ? 1 : 0);
}

int PaginatedContent::ItemCount() const {
    if (dataProvider == ContentProviderType::ExternalProvider) {
        const AbstractPaginatedContentProvider* source = provider.Get();
        if (!source) {
            engine::Log::Error(
                "PaginatedContent: an external provider is asked for and none is set", this);
            // A missing provider counts as an empty list, so the page count becomes 0 and no page
            // is built.
            return 0;
        }
        return source->ItemCount();
    }
    return static_cast<int>(items.size());
}

void PaginatedContent::OnCreate() {
    _scrollRect = GetComponent<engine::ScrollRect>();
}

void PaginatedContent::OnEnable() {
    _pageCount = PagesFor(ItemCount(), itemPerPage);
    BuildPages(_pageCount);
}

// Replaces whatever the container held. The clearing comes before the early return, so a call with
// no pages still removes the old ones. It does not touch _pageCount; callers that change the
// number of pages set it themselves.
void PaginatedContent::BuildPages(int pageCount) {
    engine::RectTransform& content = *container;
    CommonTools::Extensions::EngineExtensions::ClearChildren(content);
    // The cell size comes from this object's own rectangle, not the container's. If its transform
    // is not a RectTransform, the view and the cells have zero size.
    const auto* own = dynamic_cast<const engine::RectTransform*>(&GetTransform());
    const engine::Vector2 view = own ? own->Size() : engine::Vector2{};
    const int columns = std::max(1, columnPerPage);
    // With 6 items and 2 columns there are 6 / 2 = 3 rows, so a 600 by 300 view gives cells of 300
    // by 100. The clamps keep both divisors at 1 or more.
    const int rows = std::max(1, std::max(1, itemPerPage) / columns);
    const engine::Vector2 cell{view.x / static_cast<float>(columns),
                               view.y / static_cast<float>(rows)};
    const int count = ItemCount();
    if (pageCount < 1) return;
    static const engine::TypeInfo* kRect =
        engine::TypeRegistry::Instance().Find<engine::RectTransform>();
    // Runs on across pages, so it is both the number of items made so far and the index of the
    // next one.
    int placed = 0;
    for (int p = 0; p < pageCount; ++p) {
        engine::SceneObject& page =
            Owner().GetScene().CreateObject("Page " + std::to_string(p + 1), nullptr, kRect);
        page.GetTransform().SetParent(&content, true);
        // Set after parenting, so the page ends at scale one whatever the change of parent did to
        // it.
        page.GetTransform().SetLocalScale(engine::Vector3::One());
        auto& grid = page.AddComponent<engine::GridLayoutGroup>();
        grid.cellSize = cell;
        grid.childAlignment = engine::TextAnchor::UpperLeft;
        grid.constraint = engine::GridLayoutGroup::Constraint::FixedColumnCount;
        grid.constraintCount = columns;
        // The last page takes what is left: 8 items at 6 per page give 6, then min(6, 8 - 6) = 2.
        const int n = std::min(itemPerPage, count - placed);
        for (int k = 0; k < n; ++k, ++placed) {
            AbstractPaginatedItem& item =
                engine::Instantiate(*pageItemPrefab, &page.GetTransform());
            // Object names count from 1, while Init gets the index from 0.
            item.Owner().SetName("Item " + std::to_string(placed + 1));
            item.Init(placed);
        }
    }
}

// Builds just the first page as a sample and leaves _pageCount as it was.
void PaginatedContent::SetupExample() {
    BuildPages(1);
}

void PaginatedContent::OnProviderTypeChanged() {
    if (!provider) return;
    if (dataProvider == ContentProviderType::ExternalProvider)
        provider = GetComponent<AbstractPaginatedContentProvider>();
    // The count is refreshed before building, since the new source may hold a different number of
    // items.
    _pageCount = PagesFor(ItemCount(), itemPerPage);
    BuildPages(_pageCount);
}

// Page numbers start at 0 and map evenly onto the 0 to 1 scroll range: with 3 pages, page 1 goes
// to 1 / 2 = 0.5. Starting from _currentScroll lets a change made in mid-transition go on from
// where the view is, without a jump.
void PaginatedContent::GoToPage(int pageNumber) {
    _previousScroll = _currentScroll;
    // A single page fills the view: there is nowhere to scroll, so it stays at the start.
    _scrollTarget =
        _pageCount > 1 ? static_cast<float>(pageNumber) / static_cast<float>(_pageCount - 1) : 0.0f;
    _changePageTime = engine::Time::GameTime();
}

void PaginatedContent::OnUpdate() {
    const float elapsed = engine::Time::GameTime() - _changePageTime;
    // Once the duration has passed, the target is used directly, so the end does not depend on the
    // curve's last value. The test for a duration of 0 also prevents a division by zero. Moving
    // from 0 to 0.5 with the curve at 0.5 gives 0.25.
    const float position =
        elapsed > transitionDuration || transitionDuration <= 0
            ? _scrollTarget
            : _previousScroll + transitionCurve.Evaluate(elapsed / transitionDuration) *
                                    (_scrollTarget - _previousScroll);
    _currentScroll = position;
    if (engine::ScrollRect* scroll = _scrollRect.Get())
        scroll->SetHorizontalNormalizedPosition(position);
}

void Pagination::OnEnable() {
    UpdatePagination();
    // Has to follow UpdatePagination, which always writes a number; with a single page or none the
    // label is then blanked.
    if (paginatedContent->PageCount() <= 1) currentPageTextMesh->SetText("");
}

void Pagination::UpdatePagination() {
    PaginatedContent& content = *paginatedContent;
    content.GoToPage(_currentPage);
    currentPageTextMesh->SetText(std::to_string(_currentPage + 1));
    previousPageButton->SetActive(_currentPage > 0);
    nextPageButton->SetActive(_currentPage < content.PageCount() - 1);
}

// The page counts from 0 and is used as given, so the caller must keep it between 0 and
// PageCount() - 1.
void Pagination::LoadPage(int page) {
    _currentPage = page;
    UpdatePagination();
}

void Pagination::GoToNextPage() {
    // With no pages the bound is -1, so page 0 already stops here.
    if (_currentPage >= paginatedContent->PageCount() - 1) return;
    ++_currentPage;
    UpdatePagination();
}

void Pagination::GoToPreviousPage() {
    if (_currentPage == 0) return;
    --_currentPage;
    UpdatePagination();
}

void Pagination::LinkPreviousPageButton() {
    if (auto* button = previousPageButton->GetComponent<engine::Button>())
        button->onClick.RemoveAllListeners();
}

void Pagination::LinkNextPageButton() {
    if (auto* button = nextPageButton->GetComponent<engine::Button>())
        button->onClick.RemoveAllListeners();
}

ENGINE_REGISTER_ENUM(PaginatedContent::ContentProviderType, "PaginatedContent.ContentProviderType",
                     {{"List", PaginatedContent::ContentProviderType::List},
                      {"ExternalProvider",
                       PaginatedContent::ContentProviderType::ExternalProvider}});

ENGINE_REGISTER_TYPE(AbstractPaginatedContentProvider, "AbstractPaginatedContentProvider") {}
ENGINE_REGISTER_TYPE(AbstractPaginatedItem, "AbstractPaginatedItem") {}

// The ranges describe the authored fields; PagesFor and the cell computation clamp their divisors
// on their own as well.
ENGINE_REGISTER_TYPE(PaginatedContent, "PaginatedContent") {
    type.Field("dataProvider", &PaginatedContent::dataProvider)
        .Field("items", &PaginatedContent::items)
        .Field("provider", &PaginatedContent::provider)
        .Field("container", &PaginatedContent::container)
        .Field("pageItemPrefab", &PaginatedContent::pageItemPrefab)
        .Field("itemPerPage", &PaginatedContent::itemPerPage)
        .With(engine::Range::From(1))
        .Field("columnPerPage", &PaginatedContent::columnPerPage)
        .With(engine::Range::From(1))
        .Field("transitionDuration", &PaginatedContent::transitionDuration)
        .With(engine::Range::From(0))
        .Field("transitionCurve", &PaginatedContent::transitionCurve)
        .Method("GoToPage", &PaginatedContent::GoToPage)
        .Method("SetupExample", &PaginatedContent::SetupExample)
        .Method("OnProviderTypeChanged", &PaginatedContent::OnProviderTypeChanged);
}

ENGINE_REGISTER_TYPE(Pagination, "Pagination") {
    type.Field("paginatedContent", &Pagination::paginatedContent)
        .Field("currentPageTextMesh", &Pagination::currentPageTextMesh)
        .Field("previousPageButton", &Pagination::previousPageButton)
        .Field("nextPageButton", &Pagination::nextPageButton)
        .Method("LoadPage", &Pagination::LoadPage)
        .Method("GoToNextPage", &Pagination::GoToNextPage)
        .Method("GoToPreviousPage", &Pagination::GoToPreviousPage)
        .With(CommonTools::ExecuteAfterAttribute(typeid(PaginatedContent)));
}

}  // namespace Quillfen::UI
