#pragma once

// Registering a class: its name, factory, authored fields, bindable methods, named messages and
// execution order, declared next to the class in its own source file. Classes with authored
// fields include "engine/content/registration.h", which adds the content codecs the fields are
// read and written with:
//
//   ENGINE_REGISTER_TYPE(GroundDetector, "GroundDetector") {
//       type.Field("maxDetectionDistance", &GroundDetector::maxDetectionDistance)
//           .Method("Reset", &GroundDetector::Reset)
//           .After<SkinSelector>();
//   }

#include <concepts>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/type_registry.h"

namespace engine {

namespace detail {

template <class Owner, class M, class C>
class MemberField final : public FieldAccess {
public:
    explicit MemberField(M C::*member) : member_(member) {}
    void Read(void* owner, const nlohmann::ordered_json& in, ContentReader& reader) const override {
        Codec<M>::Read(static_cast<Owner*>(owner)->*member_, in, reader);
    }
    void Write(const void* owner, nlohmann::ordered_json& out,
               ContentWriter& writer) const override {
        Codec<M>::Write(static_cast<const Owner*>(owner)->*member_, out, writer);
    }
    float* FloatIn(void* owner) const override {
        if constexpr (std::is_same_v<M, float>) {
            return &(static_cast<Owner*>(owner)->*member_);
        } else {
            return nullptr;
        }
    }
    bool HoldsFloat() const override { return std::is_same_v<M, float>; }

private:
    M C::*member_;
};

// `values` goes unused for methods without parameters.
template <class T, class Tuple, std::size_t... I>
void InvokeWithValues(T& self, auto fn, [[maybe_unused]] std::span<const Value> values,
                      std::index_sequence<I...>) {
    (self.*fn)(FromValue<std::tuple_element_t<I, Tuple>>(values[I])...);
}

}  // namespace detail

// The fluent side of a type's registration.
template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    // Fields of the base class are read and written through its own registration.
    template <class B>
    requires std::is_base_of_v<B, T> TypeBuilder& Base() {
        info_.base_ = std::type_index(typeid(B));
        return *this;
    }

    template <class M, class C>
    requires std::is_base_of_v<C, T> TypeBuilder& Field(std::string name, M C::*member) {
        FieldInfo field;
        field.name = std::move(name);
        field.access = std::make_unique<detail::MemberField<T, M, C>>(member);
        info_.fields_.push_back(std::move(field));
        return *this;
    }

    // A method that authored bindings may call; its parameters travel as Values.
    template <class C, class R, class... A>
    requires std::is_base_of_v<C, T> TypeBuilder& Method(std::string name, R (C::*fn)(A...)) {
        return AddMethod<A...>(std::move(name), fn);
    }
    template <class C, class R, class... A>
    requires std::is_base_of_v<C, T> TypeBuilder& Method(std::string name, R (C::*fn)(A...) const) {
        return AddMethod<A...>(std::move(name), fn);
    }

    // A bindable method that is also an editor operation (MethodInfo::editorOperation).
    template <class C, class R, class... A>
    requires std::is_base_of_v<C, T> TypeBuilder& Operation(std::string name, R (C::*fn)(A...)) {
        AddMethod<A...>(std::move(name), fn);
        info_.methods_.back().editorOperation = true;
        return *this;
    }
    template <class C, class R, class... A>
    requires std::is_base_of_v<C, T> TypeBuilder& Operation(std::string name,
                                                            R (C::*fn)(A...) const) {
        AddMethod<A...>(std::move(name), fn);
        info_.methods_.back().editorOperation = true;
        return *this;
    }

    // Its components live while a scene is edited (TypeInfo::RunsInEditMode).
    TypeBuilder& RunsInEditMode() {
        info_.runsInEditMode_ = true;
        return *this;
    }

    // A named message, delivered by SendMessage.
    template <class C, class R>
    requires std::is_base_of_v<C, T> TypeBuilder& Message(std::string name, R (C::*fn)()) {
        info_.messages_.push_back(
            MessageInfo{std::move(name), [fn](Object& o) { (static_cast<T&>(o).*fn)(); }});
        return *this;
    }

    // Checks run once every authored field of a value has been read: `check(value, reader)`
    // refuses it with reader.Fail (inside reader.At scopes to point at the offending part).
    template <class Check>
    TypeBuilder& Validate(Check check) {
        info_.validate_ = [check](void* owner, ContentReader& reader) {
            check(*static_cast<T*>(owner), reader);
        };
        return *this;
    }

    TypeBuilder& Order(int order) {
        info_.order_ = OrderRule{OrderRule::Kind::Explicit, order, std::nullopt, 0};
        return *this;
    }
    template <class X>
    TypeBuilder& After(int step = 10) {
        info_.order_ = OrderRule{OrderRule::Kind::After, 0, std::type_index(typeid(X)), step};
        return *this;
    }
    template <class X>
    TypeBuilder& Before(int step = 10) {
        info_.order_ = OrderRule{OrderRule::Kind::Before, 0, std::type_index(typeid(X)), step};
        return *this;
    }

    // Applies a marker object: class markers take the type, field markers the last field.
    template <class Marker>
    TypeBuilder& With(const Marker& marker) {
        if constexpr (requires { marker.ApplyTo(info_.order_); }) {
            marker.ApplyTo(info_.order_);
        } else {
            static_assert(
                requires(FieldInfo & f) { marker.ApplyTo(f); },
                "a marker applies to a class's order or to a field");
            marker.ApplyTo(info_.fields_.back());
        }
        return *this;
    }

    TypeInfo& Info() { return info_; }

private:
    template <class... A, class Fn>
    TypeBuilder& AddMethod(std::string name, Fn fn) {
        static_assert((kValueConvertible<A> && ...),
                      "bindable methods take values that content can author");
        MethodInfo method;
        method.name = std::move(name);
        method.parameterTypes = {ValueTypeNameOf<A>()...};
        method.invoke = [fn](Object& o, std::span<const Value> values) {
            if (values.size() < sizeof...(A)) {
                throw std::invalid_argument("too few arguments for a bound method");
            }
            detail::InvokeWithValues<T, std::tuple<std::remove_cvref_t<A>...>>(
                static_cast<T&>(o), fn, values, std::index_sequence_for<A...>{});
        };
        info_.methods_.push_back(std::move(method));
        return *this;
    }

    TypeInfo& info_;
};

template <class T>
bool RegisterType(const char* name, void (*describe)(TypeBuilder<T>&)) {
    TypeInfo& info = TypeRegistry::Instance().Add(std::type_index(typeid(T)), name);
    TypeBuilder<T> builder(info);
    if constexpr (std::is_base_of_v<Component, T>) {
        info.kind_ = TypeKind::Component;
        info.callbacks_ = detail::CallbackMaskOf<T>();
    } else if constexpr (std::is_base_of_v<Asset, T>) {
        info.kind_ = TypeKind::Asset;
    } else if constexpr (std::is_base_of_v<Object, T>) {
        info.kind_ = TypeKind::Other;
    } else {
        info.kind_ = TypeKind::Struct;
    }
    if constexpr (std::is_base_of_v<Object, T>) {
        info.toOwner_ = [](Object* o) -> void* { return static_cast<T*>(o); };
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
            info.factory_ = [] { return std::unique_ptr<Object>(new T()); };
        }
    } else if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
        info.structFactory_ = [] { return std::shared_ptr<void>(std::make_shared<T>()); };
    }
    describe(builder);
    return true;
}

template <class E>
requires std::is_enum_v<E>
bool RegisterEnum(const char* name, std::initializer_list<std::pair<const char*, E>> members) {
    EnumInfo info;
    info.name = name;
    for (const auto& [member, value] : members)
        info.members.emplace_back(member, static_cast<int>(value));
    TypeRegistry::Instance().AddEnum(std::type_index(typeid(E)), std::move(info));
    return true;
}

}  // namespace engine

#define ENGINE_DETAIL_CONCAT2(a, b) a##b
#define ENGINE_DETAIL_CONCAT(a, b) ENGINE_DETAIL_CONCAT2(a, b)

// Registers a class from a static initialiser; the block that follows describes it through
// `type`, a TypeBuilder of the class.
#define ENGINE_REGISTER_TYPE(Class, Name)                                                       \
    static void ENGINE_DETAIL_CONCAT(engineDescribe_, __LINE__)(::engine::TypeBuilder<Class>&); \
    [[maybe_unused]] static const bool ENGINE_DETAIL_CONCAT(engineRegistered_, __LINE__) =      \
        ::engine::RegisterType<Class>(Name, &ENGINE_DETAIL_CONCAT(engineDescribe_, __LINE__));  \
    static void ENGINE_DETAIL_CONCAT(                                                           \
        engineDescribe_, __LINE__)([[maybe_unused]] ::engine::TypeBuilder<Class> & type)

// Registers an enumeration's member names for content: ENGINE_REGISTER_ENUM(Mode, "Mode",
// {{"Local", Mode::Local}, {"World", Mode::World}});
#define ENGINE_REGISTER_ENUM(Enum, Name, ...)                                                  \
    [[maybe_unused]] static const bool ENGINE_DETAIL_CONCAT(engineEnumRegistered_, __LINE__) = \
        ::engine::RegisterEnum<Enum>(Name, __VA_ARGS__)
