/*
 * Builds a paged list in a scrolling view and checks the pages it makes, how the view moves
 * between them and what the page indicator shows. PaginatedContent fills the scrolled content with
 * page objects, each holding up to six copies of the item template, and Pagination moves that list
 * from page to page while updating a label and the previous and next objects. The fixture makes
 * the view and its content first, and the helpers then add the two components under test.
 */
#include "framework/ui/pagination.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/registration.h"
#include "engine/ui/layout_group.h"
#include "support/ui_fixture.h"

// An item that remembers the index it was given.
class IndexedItem : public Quillfen::UI::AbstractPaginatedItem {
public:
    // Stays at -1 until Init is called, so an item that was never given its index can be told from
    // item 0.
    int index = -1;
    void Init(int i) override { index = i; }
};
ENGINE_REGISTER_TYPE(IndexedItem, "IndexedItem") {
    type.Base<Quillfen::UI::AbstractPaginatedItem>();
}

namespace {

using Quillfen::UI::PaginatedContent;
using Quillfen::UI::Pagination;

// A 600 × 300 view whose content lays pages side by side, each a view wide.
class PaginationTest : public testing_support::UiTest {
protected:
    engine::RectTransform& view = Child("view", {600, 300});
    engine::ScrollRect& scroll = view.Owner().AddComponent<engine::ScrollRect>();
    // Must come after view and scroll, because MakeContent parents the content to the one and
    // assigns it to the other while the members initialise.
    engine::RectTransform& content = MakeContent();
    // Has no parent, so the template itself is not counted among the content's pages.
    engine::RectTransform& itemTemplate = RectObject("item template", nullptr);
    IndexedItem& prefab = itemTemplate.Owner().AddComponent<IndexedItem>();
    std::vector<engine::Ref<engine::SceneObject>> data;

    // Anchor and pivot both sit on the left edge of the view, so the content grows to the right as
    // pages are added and the first page stays in view.
    engine::RectTransform& MakeContent() {
        engine::RectTransform& rect = RectObject("content", &view, {0, 300});
        rect.anchorMin = rect.anchorMax = {0, 0.5f};
        rect.pivot = {0, 0.5f};
        auto& row = rect.Owner().AddComponent<engine::GridLayoutGroup>();
        row.cellSize = {600, 300};
        row.constraint = engine::GridLayoutGroup::Constraint::FixedRowCount;
        row.constraintCount = 1;
        // The width follows the row of pages: three make 1800, which leaves 1200 to scroll in a
        // view 600 wide, so the second page sits at 600 / 1200 = 0.5.
        rect.Owner().AddComponent<engine::ContentSizeFitter>().horizontalFit = true;
        scroll.content = &rect;
        return rect;
    }
    // Appends to data rather than replacing it, so a test that calls this twice has to clear data
    // in between.
    PaginatedContent& MakeList(int items) {
        for (int i = 0; i < items; ++i) data.emplace_back(&Create("datum"));
        // The view is inactive while the list gets its fields, so the list first becomes active
        // with items, container and prefab all set.
        view.Owner().SetActive(false);
        auto& list = view.Owner().AddComponent<PaginatedContent>();
        list.items = data;
        list.container = &content;
        list.pageItemPrefab = &prefab;
        view.Owner().SetActive(true);
        return list;
    }
    // Hands the label and the two button objects back through the reference parameters, so the
    // test can inspect what the indicator does to them.
    Pagination& MakePagination(PaginatedContent& list, engine::Text*& label,
                               engine::SceneObject*& previous, engine::SceneObject*& next) {
        engine::SceneObject& bar = Create("pagination");
        bar.SetActive(false);
        auto& pagination = bar.AddComponent<Pagination>();
        label = &Child("page").Owner().AddComponent<engine::Text>();
        previous = &Create("previous");
        next = &Create("next");
        pagination.paginatedContent = &list;
        pagination.currentPageTextMesh = label;
        pagination.previousPageButton = previous;
        pagination.nextPageButton = next;
        bar.SetActive(true);
        return pagination;
    }
};

// Six items fill a page, so 13 split into 6, 6 and 1.
TEST_F(PaginationTest, ThirteenItemsMakeThreePagesOfTwoColumns) {
    PaginatedContent& list = MakeList(13);
    EXPECT_EQ(list.PageCount(), 3);
    ASSERT_EQ(content.Owner().ChildCount(), 3u);
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(content.Owner().ChildAt(static_cast<std::size_t>(p)).Name(),
                  "Page " + std::to_string(p + 1));
    engine::SceneObject& second = content.Owner().ChildAt(1);
    ASSERT_EQ(second.ChildCount(), 6u);
    EXPECT_EQ(second.ChildAt(0).Name(), "Item 7");
    // The index counts from 0 through the whole list, not within the page, while the names count
    // from 1: the first item of the second page is "Item 7" with index 6.
    EXPECT_EQ(second.ChildAt(0).GetComponent<IndexedItem>()->index, 6);
    engine::SceneObject& last = content.Owner().ChildAt(2);
    ASSERT_EQ(last.ChildCount(), 1u);
    EXPECT_EQ(last.ChildAt(0).Name(), "Item 13");
    EXPECT_EQ(last.ChildAt(0).GetComponent<IndexedItem>()->index, 12);
    // Cells half the view wide and a third of it high.
    EXPECT_EQ(second.GetComponent<engine::GridLayoutGroup>()->cellSize,
              (engine::Vector2{300, 100}));
    Tick();
    // The fourth item lies in the second column: the second page starts one view width (600)
    // along, and the column one cell (300) further.
    EXPECT_EQ(static_cast<engine::RectTransform&>(second.ChildAt(3).GetTransform()).WorldRect().x,
              view.WorldRect().x + 600 + 300);
}

TEST_F(PaginationTest, PagesScrollOnAnEasedCurveAndTheButtonsShowWhereTheyLead) {
    PaginatedContent& list = MakeList(13);
    engine::Text* label = nullptr;
    engine::SceneObject *previous = nullptr, *next = nullptr;
    Pagination& pagination = MakePagination(list, label, previous, next);
    Tick();
    EXPECT_EQ(label->GetText(), "1");
    EXPECT_FALSE(previous->ActiveSelf());
    EXPECT_TRUE(next->ActiveSelf());
    pagination.GoToPreviousPage();  // nothing before the first page
    EXPECT_EQ(pagination.CurrentPage(), 0);

    pagination.GoToNextPage();
    Simulate(0.1f, 0.05f);
    // After 0.1 s the move is half done, so the position is the curve's value at 0.5 times the
    // target of 0.5.
    EXPECT_NEAR(scroll.HorizontalNormalizedPosition(), list.transitionCurve.Evaluate(0.5f) * 0.5f,
                1e-4f);
    // Brings the total to 0.25 s, past the end of the move, where the position must be exactly the
    // target.
    Simulate(0.15f, 0.05f);
    EXPECT_FLOAT_EQ(scroll.HorizontalNormalizedPosition(), 0.5f);
    pagination.GoToNextPage();
    pagination.GoToNextPage();  // nothing after the last page
    EXPECT_EQ(pagination.CurrentPage(), 2);
    // The label counts from 1 and CurrentPage() from 0, so page 2 reads "3".
    EXPECT_EQ(label->GetText(), "3");
    EXPECT_TRUE(previous->ActiveSelf());
    EXPECT_FALSE(next->ActiveSelf());
}

TEST_F(PaginationTest, OneOrNoPageHidesTheIndicator) {
    for (const int items : {4, 0}) {
        PaginatedContent& list = MakeList(items);
        engine::Text* label = nullptr;
        engine::SceneObject *previous = nullptr, *next = nullptr;
        MakePagination(list, label, previous, next);
        Tick();
        EXPECT_EQ(list.PageCount(), items == 0 ? 0 : 1) << items;
        EXPECT_EQ(content.Owner().ChildCount(), items == 0 ? 0u : 1u) << items;
        EXPECT_EQ(label->GetText(), "") << items;
        EXPECT_FALSE(previous->ActiveSelf()) << items;
        EXPECT_FALSE(next->ActiveSelf()) << items;
        // Both rounds share one view, so the first list goes before MakeList adds another. Without
        // clearing data, the round with no items would still hand over the 4 from before.
        engine::DestroyImmediate(list);
        data.clear();
    }
}

}  // namespace
