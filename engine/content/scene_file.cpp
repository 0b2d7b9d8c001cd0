/*
 * Converts between the JSON of a scene file and the objects of a Scene, in both directions.
 * SceneReader goes over the object list in several passes, creating staged objects, attaching
 * parents, adding components, reading fields and lastly calling content handlers; `created_` keeps
 * file order and `byId_` resolves parents and links. If a pass throws, the objects made so far are
 * destroyed before the error goes on. SceneWriter gives ids to all objects before it writes the
 * first one, so a link can name an object that comes later. Both sides share the table of
 * transform kinds, which ties the JSON key of a transform to its class.
 */
#include "engine/content/scene_file.h"

#include <fmt/core.h>

#include <algorithm>
#include <charconv>
#include <set>

#include "engine/content/codec.h"
#include "engine/core/engine_core.h"
#include "engine/core/handlers.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"

namespace engine {
namespace {

constexpr std::string_view kPlainTransformKey = "transform";
// The transform keys are missing here because they can be registered; CreateObject looks up a key
// that is not in this list among the transform kinds.
const std::initializer_list<std::string_view> kObjectKeys = {"id",    "name",   "active",
                                                             "layer", "parent", "components"};
// ReadTransform reads these itself and names them to ReadFields when a derived transform has
// further fields.
const std::initializer_list<std::string_view> kPoseKeys = {"position", "rotation", "scale"};

bool IsOneOf(const std::string& key, std::initializer_list<std::string_view> keys) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Ties the key an object's transform is written under to its C++ class. RegisterTransformKind
// keeps both unique, so the table can be searched from either side.
struct TransformKind {
    std::string key;
    std::type_index type;
};

// Built on first use, so kinds can be registered from static initialisers, and seeded with the
// plain Transform. Registering another kind may move the entries, so pointers and views into the
// table must not be kept across a registration.
std::vector<TransformKind>& TransformKinds() {
    static std::vector<TransformKind> kinds{{std::string(kPlainTransformKey), typeid(Transform)}};
    return kinds;
}

const TransformKind* KindOfKey(std::string_view key) {
    for (const TransformKind& kind : TransformKinds()) {
        if (kind.key == key) return &kind;
    }
    return nullptr;
}

// A class without a kind of its own falls back to "transform". The view points into the table;
// callers copy it at once.
std::string_view KeyOfType(std::type_index type) {
    for (const TransformKind& kind : TransformKinds()) {
        if (kind.type == type) return kind.key;
    }
    return kPlainTransformKey;
}

// Null means that the key is absent. A key whose value is JSON null gives a pointer to that value,
// so callers can tell the two apart.
const Json* Member(const Json& in, const char* key) {
    auto it = in.find(key);
    return it == in.end() ? nullptr : &*it;
}

std::string TooDeep() {
    return fmt::format("nested too deeply: objects may hang {} levels deep below their root",
                       kMaxHierarchyDepth);
}

// The whole text must be a number: "12" passes, while "2x" stops short of the end, "-1" has a sign
// an unsigned parse does not take, and a value too large for size_t sets the error.
bool IsIndex(std::string_view text, std::size_t& index) {
    if (text.empty()) return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
    return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

// Returns false and changes nothing when the key or the class is already taken, so the plain
// "transform" entry cannot be replaced.
bool RegisterTransformKind(std::string key, std::type_index type) {
    for (const TransformKind& kind : TransformKinds()) {
        if (kind.key == key || kind.type == type) return false;
    }
    TransformKinds().push_back(TransformKind{std::move(key), type});
    return true;
}

// The scene is held by pointer and not owned, so it must outlive the reader.
SceneReader::SceneReader(EngineCore& engine, std::string file, Scene& target)
    : ContentReader(engine, std::move(file)), target_(&target) {}

// Returns the root objects in file order; the others are reached through their parents. `created_`
// and `byId_` stay filled after a success, and the passes pair `created_[i]` with entry i, so a
// reader serves one document.
std::vector<SceneObject*> SceneReader::Read(const Json& document) {
    try {
        if (!document.is_object()) Fail("expected an object with a list of \"objects\"");
        for (auto it = document.begin(); it != document.end(); ++it) {
            // A misspelt key is refused instead of being silently ignored.
            if (it.key() != "objects") {
                auto scope = At(it.key());
                Fail(fmt::format("unknown field '{}' of a scene file", it.key()));
            }
        }
        const Json* objects = Member(document, "objects");
        if (!objects) Fail("a scene file needs a list of \"objects\"");
        auto scope = At("objects");
        if (!objects->is_array())
            Fail("expected a list of objects, got " + std::string(JsonKind(*objects)));
        ReadAll(*objects);
    } catch (...) {
        // Catches everything, not just content errors, because creating components can throw other
        // exceptions too. The scene must not keep half of a file in any of these cases.
        DestroyCreated();
        throw;
    }
    std::vector<SceneObject*> roots;
    for (SceneObject* object : created_) {
        if (!object->Parent()) roots.push_back(object);
    }
    return roots;
}

// The order of the passes matters: parents are looked up among all ids, depths need all parents,
// and fields need all components for their links. CreateObject adds exactly one entry to
// `created_` or throws, which keeps `created_[i]` and `objects[i]` the same object throughout.
void SceneReader::ReadAll(const Json& objects) {
    // Every object and component exists before any field is read, so links may point
    // anywhere in the file, forwards as well as backwards.
    for (std::size_t i = 0; i < objects.size(); ++i) {
        auto scope = At(i);
        CreateObject(objects[i]);
    }
    for (std::size_t i = 0; i < objects.size(); ++i) {
        auto scope = At(i);
        AttachToParent(*created_[i], objects[i]);
    }
    CheckDepths();
    for (std::size_t i = 0; i < objects.size(); ++i) {
        auto scope = At(i);
        CreateComponents(*created_[i], objects[i]);
    }
    for (std::size_t i = 0; i < objects.size(); ++i) {
        auto scope = At(i);
        ReadTransform(*created_[i], objects[i]);
        ReadComponentFields(*created_[i], objects[i]);
    }
    // Runs after the last field of the last object is read, so a handler that follows a link finds
    // the other object's fields filled in too.
    for (std::size_t i = 0; i < objects.size(); ++i) {
        auto scope = At(i);
        CheckComponents(*created_[i]);
    }
}

void SceneReader::CheckComponents(SceneObject& object) {
    auto scope = At("components");
    // Component 0 is the transform; the listed ones follow in order.
    for (std::size_t i = 1; i < object.ComponentCount(); ++i) {
        if (auto* handler = HandlerOf<ContentReadHandler>(object.ComponentAt(i))) {
            // Error paths count entries of the JSON list, which does not hold the transform:
            // component 3 is reported as entry 2.
            auto at = At(i - 1);
            handler->ContentRead(*this);
        }
    }
}

// Objects attached in file order may each look shallow while their chain grows long: the depth
// of every object is counted once all are attached, each chain walked once.
void SceneReader::CheckDepths() {
    // Holds the level of each object counted so far, a root being 1, and so also marks where a
    // later climb may stop.
    std::unordered_map<const SceneObject*, int> levelsOf;
    std::unordered_map<const SceneObject*, std::size_t> indexOf;
    for (std::size_t i = 0; i < created_.size(); ++i) indexOf[created_[i]] = i;
    std::vector<const SceneObject*> chain;
    for (const SceneObject* object : created_) {
        chain.clear();
        const SceneObject* node = object;
        // Climbs until it meets a counted object or passes the root. AttachToParent has refused
        // cycles by now, so the climb ends.
        for (; node && !levelsOf.count(node); node = node->Parent()) chain.push_back(node);
        // With C under B under root A, starting at C collects C, B, A and counts back from 0: A is
        // 1, B is 2, C is 3. A later D under B stops at B, starts from 2 and becomes 3.
        int levels = node ? levelsOf[node] : 0;
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            levelsOf[*it] = ++levels;
            if (levels > kMaxHierarchyDepth) {
                // The object that first crosses the limit may be an ancestor of the one the climb
                // began at, so its own place in the file is looked up for the error.
                auto scope = At(indexOf.at(*it));
                auto parent = At("parent");
                Fail(TooDeep());
            }
        }
    }
}

// Keys, id and name are checked before the object is staged, so a failure there leaves nothing
// behind. Later failures, in "active" or "layer", are covered by the entry in `created_`.
SceneObject& SceneReader::CreateObject(const Json& entry) {
    if (!entry.is_object()) Fail("expected an object, got " + std::string(JsonKind(entry)));
    const TypeInfo* transformKind = nullptr;
    for (auto it = entry.begin(); it != entry.end(); ++it) {
        if (IsOneOf(it.key(), kObjectKeys)) continue;
        auto scope = At(it.key());
        const TransformKind* kind = KindOfKey(it.key());
        if (!kind) Fail(fmt::format("unknown field '{}' of an object", it.key()));
        // Reached when two transform kinds appear in one object, such as "transform" beside a
        // registered key; the object could have just one of the classes.
        if (transformKind) Fail("an object has one transform");
        transformKind = TypeRegistry::Instance().Find(kind->type);
        if (!transformKind)
            Fail(fmt::format("the transform class of '{}' is not registered", it.key()));
    }
    const Json* id = Member(entry, "id");
    std::string idText;
    {
        // Opened before the test, so that a missing id is reported at "id" as well.
        auto scope = At("id");
        if (!id || !id->is_string() || id->get<std::string>().empty())
            Fail("an object needs a non-empty text \"id\"");
        idText = id->get<std::string>();
        if (byId_.count(idText)) Fail(fmt::format("the id '{}' is used twice", idText));
    }
    // An object without a "name" is called by its id.
    std::string name = idText;
    if (const Json* n = Member(entry, "name")) {
        auto scope = At("name");
        Codec<std::string>::Read(name, *n, *this);
    }
    // Naming the plain class comes to the same as giving no transform key: both pass null to
    // CreateStagedObject.
    if (transformKind && transformKind->CppType() == typeid(Transform)) transformKind = nullptr;
    // The transform's class has to be chosen here, at creation, although its fields are read in a
    // later pass. The parent is null for now because it may not exist yet.
    SceneObject& object = target_->CreateStagedObject(std::move(name), nullptr, transformKind);
    // Recorded before anything else can fail, so that DestroyCreated finds the object.
    created_.push_back(&object);
    byId_[idText] = &object;
    object.SetContentId(idText);
    if (const Json* active = Member(entry, "active")) {
        auto scope = At("active");
        bool value = true;
        Codec<bool>::Read(value, *active, *this);
        object.SetActive(value);
    }
    if (const Json* layer = Member(entry, "layer")) {
        auto scope = At("layer");
        if (layer->is_string()) {
            object.SetLayer(LayerByName(layer->get<std::string>()));
        } else {
            const int index = ReadInt(*layer, *this);
            if (index < 0 || index >= LayerMask::kLayerCount)
                Fail("a layer is a name or a number from 0 to 31");
            object.SetLayer(index);
        }
    }
    return object;
}

// A missing "parent" and an explicit null both leave the object a root.
void SceneReader::AttachToParent(SceneObject& object, const Json& entry) {
    const Json* parent = Member(entry, "parent");
    if (!parent || parent->is_null()) return;
    auto scope = At("parent");
    if (!parent->is_string() || !parent->get<std::string>().starts_with('#')) {
        Fail("a parent is null or a link \"#id\" to another object of the file");
    }
    // Drops the "#", so "#12" looks up the id "12".
    const std::string id = parent->get<std::string>().substr(1);
    auto found = byId_.find(id);
    if (found == byId_.end()) Fail(fmt::format("'#{}' links to no object of this file", id));
    SceneObject& newParent = *found->second;
    // Bounded, so that a long chain of parents costs no more than the check that refuses it.
    int levels = 1;  // the object itself
    // Meeting the object among its own future ancestors means a cycle. If A already hangs under B
    // and B now asks for A, the climb goes A, then B, and stops there; an object naming itself is
    // found at the first step. This must come before SetParent, since later climbs rely on chains
    // that end.
    for (const SceneObject* node = &newParent; node; node = node->Parent()) {
        if (node == &object)
            Fail(fmt::format("the parents of '{}' form a cycle", object.ContentId()));
        if (++levels > kMaxHierarchyDepth) Fail(TooDeep());
    }
    // No pose has been read yet; ReadTransform sets it later as local values, relative to this
    // parent.
    object.GetTransform().SetParent(&newParent.GetTransform(), false);
}

// Adds the components in list order and skips none: an entry that cannot be created fails the
// read. ReadComponentFields depends on this when it pairs entry i with component i + 1.
void SceneReader::CreateComponents(SceneObject& object, const Json& entry) {
    const Json* components = Member(entry, "components");
    if (!components) return;
    auto scope = At("components");
    if (!components->is_array())
        Fail("expected a list of components, got " + std::string(JsonKind(*components)));
    for (std::size_t i = 0; i < components->size(); ++i) {
        auto at = At(i);
        const Json& component = (*components)[i];
        if (!component.is_object())
            Fail("expected a component object, got " + std::string(JsonKind(component)));
        const Json* typeName = Member(component, "type");
        // Open for the rest of the entry, so a missing, unknown or abstract type is reported at
        // "type".
        auto typeScope = At("type");
        if (!typeName || !typeName->is_string()) Fail("a component needs a \"type\"");
        const TypeInfo* type = TypeRegistry::Instance().Find(typeName->get<std::string>());
        if (!type || type->Kind() != TypeKind::Component) {
            Fail(fmt::format("unknown component type '{}'", typeName->get<std::string>()));
        }
        if (type->CppType() == typeid(Transform))
            Fail("the transform is given by the object's \"transform\"");
        // An abstract class can still be registered and serve as the target of a link, which
        // ResolveLocal matches with IsA, but no object of it can be made.
        if (!type->CanCreate())
            Fail(fmt::format("'{}' cannot be created (it is abstract)", type->Name()));
        object.AddComponent(*type);
    }
}

// Fields that are not given keep the values the transform was created with, and so does the whole
// pose when the key is absent.
void SceneReader::ReadTransform(SceneObject& object, const Json& entry) {
    Transform& t = object.GetTransform();
    // typeid of the reference gives the class the object was really created with, so this finds
    // the key that CreateObject accepted. The copy into a string provides the terminated text that
    // Member takes.
    const std::string key(KeyOfType(typeid(t)));
    const Json* transform = Member(entry, key.c_str());
    if (!transform) return;
    auto scope = At(key);
    if (!transform->is_object())
        Fail("expected a transform object, got " + std::string(JsonKind(*transform)));
    // A derived transform class authors its own fields beside the pose.
    const TypeInfo* kind = t.Type();
    const bool derived = kind && kind->CppType() != typeid(Transform);
    for (auto it = transform->begin(); it != transform->end(); ++it) {
        auto at = At(it.key());
        if (it.key() == "position") {
            Vector3 position;
            Codec<Vector3>::Read(position, it.value(), *this);
            t.SetLocalPosition(position);
        } else if (it.key() == "rotation") {
            Quaternion rotation;
            Codec<Quaternion>::Read(rotation, it.value(), *this);
            // A zero quaternion describes no orientation and cannot be normalised. Other lengths
            // pass: (0, 0, 0, 2) has a dot product of 4.
            if (Quaternion::Dot(rotation, rotation) == 0.0f)
                Fail("a rotation cannot be the zero quaternion");
            t.SetLocalRotation(rotation);
        } else if (it.key() == "scale") {
            Vector3 scale;
            Codec<Vector3>::Read(scale, it.value(), *this);
            t.SetLocalScale(scale);
        } else if (!derived) {
            // For a derived class an unfamiliar key is let through here, because it may be one of
            // the class's own fields; ReadFields gets it after the loop.
            Fail(fmt::format("unknown field '{}' of a transform", it.key()));
        }
    }
    if (derived) ReadFields(*kind, t, *transform, kPoseKeys);
}

// Does not test the shape of the list or its entries again, because CreateComponents has already
// refused anything else in an earlier pass.
void SceneReader::ReadComponentFields(SceneObject& object, const Json& entry) {
    const Json* components = Member(entry, "components");
    if (!components) return;
    auto scope = At("components");
    for (std::size_t i = 0; i < components->size(); ++i) {
        auto at = At(i);
        const Json& json = (*components)[i];
        // Component 0 is the transform; the listed ones follow in order.
        Component& component = object.ComponentAt(i + 1);
        // Common to all components rather than a field of a type, so it is read here and named to
        // ReadFields together with "type". Without the key the component's state is left alone.
        if (const Json* enabled = Member(json, "enabled")) {
            auto enabledScope = At("enabled");
            bool value = true;
            Codec<bool>::Read(value, *enabled, *this);
            component.SetEnabled(value);
        }
        ReadFields(*component.Type(), component, json, {"type", "enabled"});
    }
}

// Resolves the parts of a link within the file: an id alone gives the object, a number after it
// the component at that index, and a type name the first component that fits. It searches `byId_`
// and the components in place, so it works for objects later in the file once the creation passes
// are done.
Object* SceneReader::ResolveLocal(std::string_view id, std::string_view component) {
    auto found = byId_.find(std::string(id));
    if (found == byId_.end()) Fail(fmt::format("'#{}' links to no object of this file", id));
    SceneObject& object = *found->second;
    if (component.empty()) return &object;
    std::size_t index = 0;
    // Tried before the type name. The index counts the transform as 0, unlike the positions in
    // error paths.
    if (IsIndex(component, index)) {
        if (index >= object.ComponentCount())
            Fail(fmt::format("'{}' has no component {}", id, index));
        return &object.ComponentAt(index);
    }
    const TypeInfo* type = TypeRegistry::Instance().Find(component);
    if (!type) Fail(fmt::format("unknown component type '{}'", component));
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        const TypeInfo* own = object.ComponentAt(i).Type();
        // IsA also accepts derived classes, so a link may name a base type; with several matches
        // the first in component order wins.
        if (own && own->IsA(*type)) return &object.ComponentAt(i);
    }
    Fail(fmt::format("'{}' has no {}", id, component));
}

void SceneReader::DestroyCreated() {
    // Staged objects were never created or enabled, so this calls nothing of theirs. Roots are
    // picked out first: destroying one frees its children, which are in the list too.
    std::vector<SceneObject*> roots;
    for (SceneObject* object : created_) {
        if (object->Parent() == nullptr) roots.push_back(object);
    }
    for (SceneObject* root : roots) GetEngine().GetLifecycle().DestroyNow(*root);
    // The pointers in both containers refer to destroyed objects from here on.
    created_.clear();
    byId_.clear();
}

// `outside` decides what becomes of links that leave the written objects, and `ids` whether
// objects keep their content ids or are numbered afresh.
SceneWriter::SceneWriter(EngineCore& engine, Outside outside, Ids ids)
    : ContentWriter(engine), outside_(outside), ids_(ids) {
    // Outputs are written when links may point at live objects, and left out with Outside::NoLink,
    // which SaveScene uses for files.
    SetWritesOutputs(outside == Outside::LiveLink);
}

void SceneWriter::AssignIds(const SceneObject& root) {
    // Depth first, parents before children, as the file lists them; a stack of its own rather
    // than recursion, so that no hierarchy is too deep to save.
    std::vector<const SceneObject*> pending{&root};
    while (!pending.empty()) {
        const SceneObject& object = *pending.back();
        pending.pop_back();
        std::string id;
        // With fresh ids the text stays empty, so the object always goes on to be numbered. Of two
        // objects with the same kept id, the first met keeps it and the second gets a number.
        if (ids_ == Ids::Kept && !object.ContentId().empty()) id = object.ContentId();
        // Clash or none: number it, skipping numbers the kept ids already use. Numbers below
        // the last one tried are all taken still, so the search goes on from there.
        if (id.empty() || taken_.count(id)) {
            // Starts at the object's place in the file. If the third object needs an id and
            // "object-2" is taken, it becomes "object-3" and `nextNumber_` is 4, so the next
            // search starts at 4 instead of trying 3 again.
            std::size_t n = std::max(order_.size(), nextNumber_);
            do {
                id = ids_ == Ids::Fresh ? std::to_string(n) : "object-" + std::to_string(n);
                ++n;
            } while (taken_.count(id));
            nextNumber_ = n;
        }
        taken_.insert(id);
        idOf_[&object] = std::move(id);
        order_.push_back(&object);
        // Pushed last to first, because the stack hands them back in reverse and the first child
        // should be written first. Decrementing inside the test lets the unsigned index stop at 0
        // without wrapping.
        for (std::size_t i = object.ChildCount(); i-- > 0;) pending.push_back(&object.ChildAt(i));
    }
}

// Clears what an earlier call left, so a writer can be used again. All roots get their ids before
// the first WriteObject, which looks up parents and link targets in `idOf_`.
Json SceneWriter::Write(const std::vector<const SceneObject*>& roots) {
    order_.clear();
    idOf_.clear();
    taken_.clear();
    nextNumber_ = 0;
    for (const SceneObject* root : roots) AssignIds(*root);
    Json objects = Json::array();
    // Room for all at once: growing a list of large values frees and copies a lot of memory.
    objects.get_ref<Json::array_t&>().reserve(order_.size());
    for (const SceneObject* object : order_) objects.push_back(WriteObject(*object));
    Json document = Json::object();
    document["objects"] = std::move(objects);
    return document;
}

Json SceneWriter::WriteObject(const SceneObject& object) {
    Json out = Json::object();
    out["id"] = idOf_.at(&object);
    out["name"] = object.Name();
    out["active"] = object.ActiveSelf();
    // A layer without a name is written as its number; CreateObject accepts both forms.
    const std::string_view layerName = Layers().LayerToName(object.Layer());
    if (layerName.empty()) {
        out["layer"] = object.Layer();
    } else {
        out["layer"] = std::string(layerName);
    }
    const SceneObject* parent = object.Parent();
    // When part of a hierarchy is written, a parent outside it has no id here. The object is then
    // written with a null parent and reads back as a root.
    auto parentId = parent ? idOf_.find(parent) : idOf_.end();
    out["parent"] = parentId == idOf_.end() ? Json(nullptr) : Json("#" + parentId->second);

    const Transform& t = object.GetTransform();
    Json transform = Json::object();
    Codec<Vector3>::Write(t.LocalPosition(), transform["position"], *this);
    Codec<Quaternion>::Write(t.LocalRotation(), transform["rotation"], *this);
    Codec<Vector3>::Write(t.LocalScale(), transform["scale"], *this);
    // A derived transform writes its own fields into the same object as the pose, the layout
    // ReadTransform expects.
    if (const TypeInfo* kind = t.Type(); kind && kind->CppType() != typeid(Transform))
        WriteFields(*kind, t, transform);
    out[std::string(KeyOfType(typeid(t)))] = std::move(transform);

    Json components = Json::array();
    // Starts at 1 because component 0 is the transform, written above under its own key.
    for (std::size_t i = 1; i < object.ComponentCount(); ++i) {
        const Component& component = object.ComponentAt(i);
        const TypeInfo* type = component.Type();
        // The reader refuses a type it cannot find or create, and one such entry would make the
        // whole file fail to load.
        if (!type || !type->CanCreate()) {
            Log::Warning(fmt::format("{} is not a registered component and is left out",
                                     component.TypeName()),
                         &component);
            continue;
        }
        Json entry = Json::object();
        entry["type"] = type->Name();
        // Written just for disabled components, since the reader leaves a component without this
        // key as it was created.
        if (!component.Enabled()) entry["enabled"] = false;
        WriteFields(*type, component, entry);
        components.push_back(std::move(entry));
    }
    out["components"] = std::move(components);
    return out;
}

// The counterpart of ResolveLocal: gives "#id" for an object and "#id/Type" or "#id/index" for a
// component. An empty text stands for no link.
std::string SceneWriter::LocalLinkText(const Object& target) {
    const SceneObject* object = dynamic_cast<const SceneObject*>(&target);
    const Component* component = dynamic_cast<const Component*>(&target);
    // Ids belong to objects, so a component is looked up through its owner.
    if (component) object = &component->Owner();
    auto found = object ? idOf_.find(object) : idOf_.end();
    if (found == idOf_.end()) {
        if (outside_ == Outside::LiveLink) return ContentWriter::LocalLinkText(target);
        Log::Warning("a link to an object outside the saved objects is saved as no link", &target);
        return {};
    }
    if (!component) return "#" + found->second;
    // By type when the reader's rule (the first component of that type) finds it, which reads
    // better and survives edits; otherwise by index.
    const TypeInfo* type = component->Type();
    std::size_t index = 0;
    const Component* firstOfType = nullptr;
    for (std::size_t i = 0; i < object->ComponentCount(); ++i) {
        const Component& candidate = object->ComponentAt(i);
        if (&candidate == component) index = i;
        // Uses the same IsA test and the same order as ResolveLocal, so the type name is chosen
        // exactly when reading it back would find this component. With a transform and two
        // components of one type, the first is linked by name and the second as index 2.
        if (!firstOfType && type && candidate.Type() && candidate.Type()->IsA(*type))
            firstOfType = &candidate;
    }
    if (firstOfType == component) return "#" + found->second + "/" + type->Name();
    return "#" + found->second + "/" + std::to_string(index);
}

// Content ids are kept, so saving again leaves the links in the file stable, and roots are written
// in scene order. Links that leave the scene are dropped with a warning.
Json SaveScene(const Scene& scene) {
    SceneWriter writer(scene.GetEngine(), SceneWriter::Outside::NoLink, SceneWriter::Ids::Kept);
    std::vector<const SceneObject*> roots;
    for (std::size_t i = 0; i < scene.RootCount(); ++i) roots.push_back(&scene.RootAt(i));
    return writer.Write(roots);
}

}  // namespace engine
