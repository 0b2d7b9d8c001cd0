/*
 * Drives the interface through its fixture and compares rectangles, pointer messages and draw
 * quads with values worked out by hand. The layout tests build rectangles under an 800 x 600
 * canvas, run a Tick or LayoutAll so that changes take effect, and then read world rectangles,
 * whose y grows upwards. The pointer tests share two overlapping images with a probe on each,
 * which logs messages in order of arrival. The press tests add a player's input actions to that
 * scene, to settle whether a press belongs to the interface or to the actions.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/asset_database.h"
#include "engine/input/input_action_map.h"
#include "engine/input/player_input.h"
#include "engine/render/draw_2d.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "support/ui_fixture.h"

namespace {

using engine::RectTransform;
using engine::Vector2;

class UiLayoutTest : public testing_support::UiTest {};

// The x and y expected are the left and bottom edges, not the centre; `what` names the rectangle
// in a failure.
void ExpectRect(const engine::Rect& r, float x, float y, float w, float h, const char* what) {
    EXPECT_FLOAT_EQ(r.x, x) << what;
    EXPECT_FLOAT_EQ(r.y, y) << what;
    EXPECT_FLOAT_EQ(r.width, w) << what;
    EXPECT_FLOAT_EQ(r.height, h) << what;
}

TEST_F(UiLayoutTest, AnchorsPlaceAndStretchRectanglesInTheirParent) {
    // Its centre is offset by (10, 20) from the screen's, (400, 300), so it lies at (410, 320) and
    // its corner at (360, 295).
    RectTransform& centred = Child("centred", {100, 50}, {10, 20});
    RectTransform& topRight = Child("top right", {40, 40}, {-10, -10});
    topRight.anchorMin = topRight.anchorMax = {1, 1};
    topRight.pivot = {1, 1};
    // With the anchors spread across the parent's width, the x size is a difference from that
    // width: 800 - 20 = 780, leaving 10 free at each side.
    RectTransform& bar = Child("bottom bar", {-20, 30});
    bar.anchorMin = {0, 0};
    bar.anchorMax = {1, 0};
    bar.pivot = {0.5f, 0};
    Tick();
    ExpectRect(centred.WorldRect(), 360, 295, 100, 50, "centred");
    ExpectRect(topRight.WorldRect(), 750, 550, 40, 40, "top right");
    ExpectRect(bar.WorldRect(), 10, 0, 780, 30, "stretched along the bottom");

    // A wider window: the canvas scales by the height and width ratios' mean in log space, and
    // each rectangle keeps its place relative to its anchors.
    ui.SetScreenSize({1600, 600});
    Tick();
    const float scale = canvas.ScaleFactor();
    // The width ratio is 2 and the height ratio 1, so the scale is the square root of 2 x 1.
    EXPECT_NEAR(scale, 1.41421356f, 1e-5f);
    // Sizes in the canvas's own units are screen pixels divided by the scale, here about 1131.
    // World rectangles are in pixels, so offsets such as the 10 below are multiplied by it.
    const float width = 1600 / scale;
    EXPECT_NEAR(canvas.GetRectTransform()->Size().x, width, 1e-3f);
    const engine::Rect corner = topRight.WorldRect();
    EXPECT_NEAR(corner.XMax(), 1600 - 10 * scale, 1e-3f);
    EXPECT_NEAR(corner.YMax(), 600 - 10 * scale, 1e-3f);
    EXPECT_NEAR(bar.WorldRect().width, (width - 20) * scale, 1e-2f);
}

TEST_F(UiLayoutTest, ResizingAlongAnAxisKeepsTheAnchors) {
    RectTransform& frame = Child("frame", {300, 20});
    RectTransform& fill = RectObject("fill", &frame, {0, 0});
    fill.anchorMin = {0, 0};
    fill.anchorMax = {0, 1};  // stretched vertically, fixed horizontally
    fill.pivot = {0, 0.5f};
    fill.SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 75);
    // The anchors already span the frame's height of 20, so a height of 10 is stored as a
    // sizeDelta of -10. Across, the anchors coincide and sizeDelta is the width itself.
    fill.SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, 10);
    EXPECT_EQ(fill.anchorMax, (Vector2{0, 1}));
    EXPECT_EQ(fill.Size(), (Vector2{75, 10}));
    EXPECT_EQ(fill.sizeDelta, (Vector2{75, -10}));
    Tick();
    ExpectRect(fill.WorldRect(), 250, 295, 75, 10, "grows from the bar's start");
}

TEST_F(UiLayoutTest, AMoveThroughThePlainTransformBecomesTheAnchoredPosition) {
    RectTransform& box = Child("box", {10, 10});
    Tick();
    // This bypasses anchoredPosition; the Tick that follows is what carries the new position over
    // to it.
    box.SetLocalPosition({30, 40, 0});
    Tick();
    EXPECT_EQ(box.anchoredPosition, (Vector2{30, 40}));
    ui.SetScreenSize({400, 300});  // the anchors move; the offset from them stays
    Tick();
    EXPECT_EQ(box.anchoredPosition, (Vector2{30, 40}));
}

TEST_F(UiLayoutTest, AGridFillsRowsFromTheTopLeft) {
    RectTransform& page = Child("page", {200, 300});
    auto& grid = page.Owner().AddComponent<engine::GridLayoutGroup>();
    grid.cellSize = {100, 100};
    grid.constraint = engine::GridLayoutGroup::Constraint::FixedColumnCount;
    grid.constraintCount = 2;
    std::vector<RectTransform*> cells;
    // Five cells in two columns leave the last row half empty.
    for (int i = 0; i < 5; ++i) cells.push_back(&RectObject("cell", &page));
    Tick();
    // The page spans x 300..500 and y 150..450.
    const float expected[][2] = {{300, 350}, {400, 350}, {300, 250}, {400, 250}, {300, 150}};
    for (int i = 0; i < 5; ++i) {
        const engine::Rect r = cells[i]->WorldRect();
        EXPECT_FLOAT_EQ(r.x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(r.y, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(r.width, 100) << i;
    }
    // The unfilled place still counts: two columns by three rows of 100.
    EXPECT_EQ(grid.PreferredSize(), (Vector2{200, 300}));
}

TEST_F(UiLayoutTest, AScrollViewMovesItsContentByNormalisedPosition) {
    RectTransform& view = Child("view", {200, 100});
    auto& scroll = view.Owner().AddComponent<engine::ScrollRect>();
    RectTransform& content = RectObject("content", &view, {600, 100});
    // Anchor and pivot both sit at the left edge, so the content starts flush with the view's left
    // side, which is position 0.
    content.anchorMin = content.anchorMax = {0, 0.5f};
    content.pivot = {0, 0.5f};
    scroll.content = &content;
    Tick();
    EXPECT_FLOAT_EQ(scroll.HorizontalNormalizedPosition(), 0);
    // Going to the far end first and then back shows that the content moves both ways.
    for (const float position : {1.0f, 0.25f, 0.0f}) {
        scroll.SetHorizontalNormalizedPosition(position);
        Tick();
        EXPECT_NEAR(scroll.HorizontalNormalizedPosition(), position, 1e-6f);
        // The content is 400 wider than the view, so that is the whole travel: at 0.25 its left
        // edge is at 300 - 100 = 200.
        EXPECT_NEAR(content.WorldRect().x, 300 - 400 * position, 1e-4f);
    }
}

// Counts what the pointer tells an object.
class PointerProbe : public engine::Component,
                     public engine::PointerEnterHandler,
                     public engine::PointerExitHandler,
                     public engine::PointerDownHandler,
                     public engine::PointerUpHandler,
                     public engine::PointerClickHandler {
public:
    // Each message adds a word and a space, so one comparison checks both which messages came and
    // their order.
    std::string log;
    void OnPointerEnter(const engine::PointerEventData&) override { log += "enter "; }
    void OnPointerExit(const engine::PointerEventData&) override { log += "exit "; }
    void OnPointerDown(const engine::PointerEventData&) override { log += "down "; }
    void OnPointerUp(const engine::PointerEventData&) override { log += "up "; }
    void OnPointerClick(const engine::PointerEventData&) override { log += "click "; }
};

class UiPointerTest : public testing_support::UiTest {
protected:
    // Two overlapping images: `front` is drawn after `back`, so it is on top.
    RectTransform& back = Child("back", {200, 200});
    // Members are built in the order they are declared, so `front` has to stay below `back` to be
    // the later child and lie on top.
    RectTransform& front = Child("front", {100, 100}, {50, 0});
    engine::Image& backImage = back.Owner().AddComponent<engine::Image>();
    engine::Image& frontImage = front.Owner().AddComponent<engine::Image>();
    PointerProbe& backProbe = back.Owner().AddComponent<PointerProbe>();
    PointerProbe& frontProbe = front.Owner().AddComponent<PointerProbe>();
    // The members are all built before this body runs, so the Tick places both images before a
    // test sends its first pointer event.
    UiPointerTest() { Tick(); }
};

TEST_F(UiPointerTest, TheTopMostRectangleTakesThePointer) {
    // Screen centre is (400, 300); front spans x 400..500, back 300..500.
    Tap({450, 300});
    EXPECT_EQ(frontProbe.log, "enter down up click ");
    EXPECT_EQ(backProbe.log, "");  // below the front, and not its parent
    Tap({350, 300});
    // The exit comes with the second tap, when the pointer has moved from the front image to the
    // back one.
    EXPECT_EQ(frontProbe.log, "enter down up click exit ");
    EXPECT_EQ(backProbe.log, "enter down up click ");

    // A graphic that takes no pointer lets it through to the one below.
    frontImage.raycastTarget = false;
    frontProbe.log = backProbe.log = "";
    Tap({450, 300});
    EXPECT_EQ(frontProbe.log, "");
    // There is no second "enter": the pointer was left over the back image by the previous tap,
    // and clearing the log does not change that.
    EXPECT_EQ(backProbe.log, "down up click ");
}

TEST_F(UiPointerTest, AReleaseElsewhereIsNoClickButStillReachesThePressedObject) {
    pointer.Queue(engine::InputEvent::PointerDown({450, 300}));
    pointer.Queue(engine::InputEvent::PointerMove({100, 100}));
    pointer.Queue(engine::InputEvent::PointerUp({100, 100}));
    // One Tick handles the three events in the order they were queued. The release point lies
    // outside both images, yet the pressed object gets its "up", after the "exit" and without a
    // click.
    Tick();
    EXPECT_EQ(frontProbe.log, "enter down exit up ");
    EXPECT_EQ(backProbe.log, "");
}

TEST_F(UiPointerTest, AButtonClicksOnlyWhileInteractable) {
    auto& button = front.Owner().AddComponent<engine::Button>();
    int clicks = 0;
    button.onClick.AddListener([&] { ++clicks; });
    Tap({450, 300});
    button.SetInteractable(false);
    Tap({450, 300});
    EXPECT_EQ(clicks, 1);
    // A disabled button shows its disabled tint on its graphic.
    EXPECT_EQ(frontImage.Tint(), button.disabledColor);
    // A click on a deactivated object reaches nothing.
    button.SetInteractable(true);
    // With the front object out of the way, the same tap lands on the back image; the last line
    // checks the six characters of "click " at the end of its log.
    front.Owner().SetActive(false);
    Tap({450, 300});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(backProbe.log.substr(backProbe.log.size() - 6), "click ");
}

// A player's actions beside the interface: "Run" on the pointer's press, "Turn" on its drag
// (200 pixels for a full turn).
class UiPressTest : public UiPointerTest {
protected:
    engine::PlayerInput& player = Create("Player").AddComponent<engine::PlayerInput>();
    engine::InputAction* run = nullptr;
    engine::InputAction* turn = nullptr;
    int runs = 0, stops = 0;

    UiPressTest() {
        using Control = engine::InputBinding::Control;
        auto& map = engine.Assets().Create<engine::InputActionMap>("Map");
        map.actions = {{"Run", engine::InputActionType::Button, {{Control::PointerPress}}},
                       {"Turn", engine::InputActionType::Axis, {{Control::HorizontalDrag}}}};
        // The map is set before FindAction looks up its actions by name; the tests then read them
        // through the pointers kept here.
        player.actions = &map;
        run = player.FindAction("Run");
        turn = player.FindAction("Turn");
        run->Started.AddListener([this](const engine::InputAction&) { ++runs; });
        run->Canceled.AddListener([this](const engine::InputAction&) { ++stops; });
    }
};

TEST_F(UiPressTest, APressBegunOnAGraphicThatTakesThePointerIsTheInterfacesUntilItsRelease) {
    // x 100..200 around the middle: drawn, but letting the pointer through.
    Child("label", {100, 100}, {-250, 0}).Owner().AddComponent<engine::Image>().raycastTarget =
        false;
    struct Press {
        const char* what;
        Vector2 from, to;
        bool theActions;
    };
    // In this order: a press the interface took leaves the next one to the actions.
    for (const Press& press : {
             Press{"on the front image, dragged off every image", {450, 300}, {510, 300}, false},
             Press{"beside the images, dragged onto the front one", {250, 100}, {430, 300}, true},
             Press{"on a graphic that takes no pointer", {150, 300}, {210, 300}, true},
         }) {
        // The presses share one fixture, so the counts and the log start afresh for each;
        // otherwise an earlier press would count in a later one.
        runs = stops = 0;
        frontProbe.log.clear();
        pointer.Queue(engine::InputEvent::PointerDown(press.from));
        // A Tick after each event lets the test look at the actions while the press is still held.
        Tick();
        EXPECT_EQ(run->IsPressed(), press.theActions) << press.what;
        pointer.Queue(engine::InputEvent::PointerMove(press.to));
        Tick();
        // A drag counts in turns of 200 pixels: from 250 to 430 gives 0.9, and from 150 to 210
        // gives 0.3. A press the interface took must read 0 although the pointer moved.
        EXPECT_FLOAT_EQ(turn->ReadFloat(), press.theActions ? (press.to.x - press.from.x) / 200 : 0)
            << press.what;
        pointer.Queue(engine::InputEvent::PointerUp(press.to));
        Tick();
        EXPECT_EQ(runs, press.theActions ? 1 : 0) << press.what;
        // A press that started the action must also end it on release, and one that did not start
        // it must not report an end.
        EXPECT_EQ(stops, runs) << press.what;
        // The interface hears every press all the same; only one begun on it goes down there.
        EXPECT_EQ(frontProbe.log.find("down") != std::string::npos, !press.theActions)
            << press.what << ": " << frontProbe.log;
    }
}

TEST_F(UiLayoutTest, ALabelLaysItsGlyphsOutOnlyWhenSomethingChanges) {
    RectTransform& label = Child("label", {300, 40});
    auto& text = label.Owner().AddComponent<engine::Text>();
    text.SetText("Rank 1st");
    Tick();
    // The second Tick changes nothing, so the count must stay at 1.
    Tick();
    EXPECT_EQ(text.LayoutCount(), 1);
    // Setting the same string again is not a change and must not cost a new layout.
    text.SetText("Rank 1st");
    Tick();
    EXPECT_EQ(text.LayoutCount(), 1);
    text.SetText("Rank 2nd");
    Tick();
    EXPECT_EQ(text.LayoutCount(), 2);
    // Both ratios are 2, so the canvas scale doubles while the string stays the same.
    ui.SetScreenSize({1600, 1200});  // a larger screen: larger glyphs
    Tick();
    EXPECT_EQ(text.LayoutCount(), 3);
}

}  // namespace

namespace {

TEST_F(UiLayoutTest, AMaskCutsWhatIsDrawnAndClickedBelowIt) {
    RectTransform& view = Child("view", {200, 100});
    view.Owner().AddComponent<engine::RectMask2D>();
    RectTransform& wide = RectObject("wide", &view, {400, 50});
    wide.anchoredPosition = {100, 0};  // spans x 300..700; the view 300..500
    wide.Owner().AddComponent<engine::Image>();
    engine::Draw2D& layer = engine::Draw2D::Of(engine);
    ui.LayoutAll();
    ASSERT_EQ(layer.Quads().size(), 1u);
    ExpectRect(layer.Quads()[0].rect, 300, 275, 200, 50, "cut to the view");
    // Half of the image's 400 is cut away, so its texture range is halved too; keeping the full
    // range would squeeze the picture into the part left visible.
    EXPECT_FLOAT_EQ(layer.Quads()[0].uv.width, 0.5f);
    EXPECT_NE(ui.Raycast({450, 300}), nullptr);
    // The point is inside the wide image but outside the view, so the mask must keep the pointer
    // from it as well.
    EXPECT_EQ(ui.Raycast({600, 300}), nullptr);
}

}  // namespace

namespace {

TEST_F(UiLayoutTest, AHigherSortOrderDrawsOnTopAndTakesThePointer) {
    engine::Canvas& over = MakeCanvas({800, 600});
    over.sortingOrder = 5;
    engine::Canvas& under = canvas;  // order 0, made first
    RectTransform& low = RectObject("low", under.GetRectTransform());
    RectTransform& high = RectObject("high", over.GetRectTransform());
    low.Owner().AddComponent<engine::Image>().color = engine::Color::Red();
    high.Owner().AddComponent<engine::Image>().color = engine::Color::Green();
    // Both rectangles cover the screen's centre, so the sort order decides which is hit. The
    // ASSERT guards the dereference on the next line.
    ASSERT_NE(ui.Raycast({400, 300}), nullptr);
    EXPECT_EQ(&ui.Raycast({400, 300})->Owner(), &high.Owner());
    engine::Draw2D& layer = engine::Draw2D::Of(engine);
    ui.LayoutAll();
    ASSERT_EQ(layer.Quads().size(), 2u);
    // Quads are listed in drawing order, so the last one, from the canvas of order 5, ends up on
    // top.
    EXPECT_EQ(layer.Quads()[1].color, engine::Color::Green());
    EXPECT_EQ(&under.RootCanvas(), &under);
    // A canvas below another belongs to its root: drawn with it, in its order.
    auto& nested = RectObject("nested", &high).Owner().AddComponent<engine::Canvas>();
    // The nested canvas hangs two levels down, under `high`, and still has to find the topmost
    // canvas above it.
    EXPECT_EQ(&nested.RootCanvas(), &over);
    EXPECT_FALSE(nested.IsRootCanvas());
}

}  // namespace
