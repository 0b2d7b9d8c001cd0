/*
 * Opens one scene in an engine set to edit mode and shows it through a free camera until the
 * window closes or a screenshot is written. RunEdit checks the folder, loads the project, opens
 * the display and only then loads the scene. It measures the scene's objects to place the camera,
 * which lives in a second scene made for it. After that each frame is BeginFrame, Tick and
 * EndFrame, with EditorCamera moved by the engine's own update.
 */
#include "app/edit.h"

#include <fmt/core.h>

#include <algorithm>
#include <filesystem>
#include <ostream>

#include "app/content_dir.h"
#include "engine/content/content_error.h"
#include "engine/content/project.h"
#include "engine/content/registration.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input_system.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/render/editor_drawing.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene_manager.h"

namespace quillrun {
namespace {

// The editor's free camera: W A S D along its own axes, Q and E down and up, a held press and
// a drag to turn; in real time, as the editor runs whatever the game's time scale.
class EditorCamera : public engine::Component {
public:
    float speed = 30;  // world units a second
    float degreesPerPixel = 0.2f;

    void OnUpdate() override {
        using engine::Input;
        using engine::Key;
        engine::Transform& transform = GetTransform();
        // Unscaled time keeps the camera moving even if the time scale is zero.
        const float step = speed * engine::Time::UnscaledDeltaTime();
        // Held keys add up and opposite ones cancel: W with S stands still, while W with D moves
        // along both axes, about 42 units a second at a speed of 30.
        engine::Vector3 move;
        if (Input::GetKey(Key::W)) move = move + transform.Forward();
        if (Input::GetKey(Key::S)) move = move - transform.Forward();
        if (Input::GetKey(Key::D)) move = move + transform.Right();
        if (Input::GetKey(Key::A)) move = move - transform.Right();
        if (Input::GetKey(Key::E)) move = move + engine::Vector3::Up();
        if (Input::GetKey(Key::Q)) move = move - engine::Vector3::Up();
        transform.SetPosition(transform.Position() + move * step);
        if (Input::PointerPressed()) {
            const engine::Vector2 drag = Input::PointerDelta();
            // The turn goes through Euler angles so that a drag changes yaw and pitch and leaves
            // roll alone; at 0.2 degrees a pixel, 100 pixels across turn the view by 20 degrees.
            engine::Vector3 angles = transform.Rotation().EulerAngles();
            angles.y += drag.x * degreesPerPixel;
            angles.x -= drag.y * degreesPerPixel;
            transform.SetRotation(engine::Quaternion::Euler(angles));
        }
    }
};

void Collect(engine::SceneObject& object, std::vector<engine::SceneObject*>& out) {
    // Parents come before their children, and inactive objects are not filtered out.
    out.push_back(&object);
    for (std::size_t i = 0; i < object.ChildCount(); ++i) Collect(object.ChildAt(i), out);
}

}  // namespace

ENGINE_REGISTER_TYPE(EditorCamera, "EditorCamera") {
    // In edit mode a component runs only if its type asks for it; without this the camera would
    // not answer the keys.
    type.RunsInEditMode();
}

int RunEdit(const EditOptions& options, const DisplayOpener& openDisplay, std::ostream& out,
            std::ostream& errors) {
    const std::filesystem::path contentDir = ContentDir(options.contentDir);
    if (const std::string refused = CheckContentFolder(contentDir); !refused.empty()) {
        errors << refused << '\n';
        return 1;
    }
    engine::EngineSettings settings;
    // Must be set before the engine is made, as the settings go into its constructor.
    settings.editMode = true;
    engine::Engine engine(settings);
    try {
        engine::ApplyProject(engine, engine::LoadProject(contentDir));
        engine::PhysicsWorld::Install(engine);
        // Tested before a window is opened, so a mistyped scene name costs no more than a message.
        if (!engine.Project().FindScene(options.scene)) {
            errors << UnknownScene(engine.Project(), options.scene) << '\n';
            return 2;
        }
        PlayOptions window;
        window.width = options.width;
        window.height = options.height;
        window.screenshotFile = options.screenshotFile;
        std::string why;
        // Declared after the engine, so the display is destroyed first, however the function is
        // left.
        std::unique_ptr<PlayDisplay> display =
            openDisplay ? openDisplay(engine, window, why) : nullptr;
        if (!display) {
            errors << "edit: no window to edit in" << (why.empty() ? "" : ": " + why) << '\n';
            return 1;
        }
        engine::Scene* scene = engine.Scenes().LoadScene(options.scene);
        if (!scene) return 1;
        // The scene's own cameras give way to the editor's.
        std::vector<engine::SceneObject*> objects;
        for (std::size_t i = 0; i < scene->RootCount(); ++i) Collect(scene->RootAt(i), objects);
        // The bounds start inside out, so the first object's position replaces both corners.
        engine::Vector3 low{1e9f, 1e9f, 1e9f}, high{-1e9f, -1e9f, -1e9f};
        for (engine::SceneObject* object : objects) {
            if (auto* camera = object->GetComponent<engine::Camera>()) camera->SetEnabled(false);
            low = engine::Vector3::Min(low, object->GetTransform().Position());
            high = engine::Vector3::Max(high, object->GetTransform().Position());
        }
        // Without objects the bounds would still be inside out and give a huge, meaningless
        // extent.
        if (objects.empty()) low = high = engine::Vector3::Zero();
        const engine::Vector3 center = (low + high) * 0.5f;
        // The diagonal of the bounds, at least 10, so that a scene with a single object does not
        // put the camera right on top of it.
        const float extent = std::max(10.0f, (high - low).Magnitude());

        // Made after the scene's objects were collected, so this camera is neither switched off
        // nor counted in the bounds.
        engine::SceneObject& eye =
            engine.Scenes().CreateScene("Editor").CreateObject("Editor Camera");
        // With an extent of 100 the eye starts 55 above the centre and 60 behind it on z, about 81
        // away, well within the far plane at 400.
        eye.GetTransform().SetPosition(
            options.from.value_or(center + engine::Vector3{0, 0.55f, -0.6f} * extent));
        // Needs the position set above, as the direction is taken from there.
        eye.GetTransform().LookAt(options.to.value_or(center));
        auto& camera = eye.AddComponent<engine::Camera>();
        camera.farClipPlane = extent * 4;
        camera.backgroundColor = engine::Color{0.32f, 0.34f, 0.38f, 1};
        eye.AddComponent<EditorCamera>();
        engine::EditorDrawing::Of(engine).SelectAll();

        const bool shooting = !options.screenshotFile.empty();
        for (int frame = 1; display->BeginFrame(); ++frame) {
            engine.Tick(display->FrameTime());
            // The third frame is written instead of being shown: the function returns before
            // EndFrame.
            if (shooting && frame >= 3) {
                if (!display->Screenshot(options.screenshotFile, why)) {
                    errors << "--screenshot: " << why << '\n';
                    return 1;
                }
                out << fmt::format("wrote the edit view of {} to {}\n", options.scene,
                                   options.screenshotFile);
                return 0;
            }
            display->EndFrame();
        }
        out << fmt::format("closed the edit view of {}; nothing was saved\n", options.scene);
        return 0;
    } catch (const std::exception& error) {
        // Refused content and failures inside the frame loop both end here as one line.
        errors << Describe(error) << '\n';
        return 1;
    }
}

}  // namespace quillrun
