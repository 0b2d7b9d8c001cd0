/*
 * Pins down what the shared variables and the references to them give when operators, reads,
 * equality and hashes are applied. Compile-time assertions fix the result types and the absent
 * overloads. A table then holds one lambda per operator case, and a single test runs each against
 * a fresh World, folding a number, truth value, yielded object or null-reference error into one
 * Result variant, so that rows of different kinds share one comparison. The later tests take up
 * what a row cannot state: which object came back, division by zero, destroyed variables,
 * defaults, and equality with hashing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <concepts>
#include <functional>
#include <limits>
#include <ostream>
#include <unordered_set>
#include <variant>

#include "engine/core/ref.h"
#include "framework/scriptable/references.h"
#include "framework/scriptable/variables.h"

namespace {

using namespace Quillfen::Variables;
using namespace Quillfen::References;

// The two ends of int, for the rows whose arithmetic leaves the range. Built-in signed overflow is
// undefined in C++, so the wrapped results in the table are something the operators have to bring
// about themselves.
constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();
// Unequal to everything including itself, which is why results are compared through SameResult and
// not with a bare ==.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The asymmetry between the families is part of the contract, so pin it in the types too.
static_assert(std::same_as<decltype(std::declval<IntVariable&>() + 2), IntVariable&>);
// The float family yields a new number where IntVariable yields itself, so the same-looking sum
// writes to the shared value in one family and not in the other.
static_assert(std::same_as<decltype(std::declval<FloatVariable&>() + 2.0f), float>);
static_assert(std::same_as<decltype(std::declval<IntReference&>() + 2), int>);
static_assert(std::same_as<decltype(std::declval<FloatReference&>() + 2), float>);
// No forms with two variables or two references, and a read-only integer variable cannot
// quietly turn its shared-value arithmetic into a plain sum.
template <class T>
concept ComparableWithItsOwnKind = requires(T& a, T& b) {
    // The requirement fails when no == accepts the pair, and equally when several do and none is
    // the best match; in both cases such a comparison does not compile.
    a == b;
};
// T is named explicitly, constness included, so AddableToAnInt<const IntVariable> asks whether +
// can be called on a read-only object.
template <class T>
concept AddableToAnInt = requires(T& v) {
    v + 1;
};
static_assert(!ComparableWithItsOwnKind<IntVariable>);
static_assert(!ComparableWithItsOwnKind<IntReference>);
static_assert(!AddableToAnInt<const IntVariable>);
// The positive counterpart: without it, the assertion before would also hold if the concept were
// false for every type.
static_assert(AddableToAnInt<IntVariable>);

// Empty marker for a caught null-reference error. Two markers are always equal, so a row that
// expects an error matches whenever one was caught. The friend operator is there because the == of
// std::variant needs one for each alternative.
struct Throws {
    friend bool operator==(Throws, Throws) { return true; }
};
// Address of the object an operator returned, kept as a void pointer so that variables and
// references fit the same alternative. A row cannot know that address, since its World is made
// when the row runs, so the table writes Yields{} with a null pointer.
struct Yields {
    const void* object;
    friend bool operator==(Yields a, Yields b) { return a.object == b.object; }
};
// What an operator gave: a number or truth value, the object itself, or a null-reference error.
using Result = std::variant<int, float, bool, Yields, Throws>;

// Compares the alternative first and then the value: an int 5 and a float 5 differ, so a row also
// fixes the type the operator gave. Two NaN floats count as the same, without which the row
// "FloatVariable * NaN" could not pass.
bool SameResult(const Result& a, const Result& b) {
    const float* fa = std::get_if<float>(&a);
    const float* fb = std::get_if<float>(&b);
    // Both pointers are tested before they are read, as get_if gives null when the variant holds
    // another alternative.
    if (fa && fb && std::isnan(*fa) && std::isnan(*fb)) return true;
    return a == b;
}

// Gives the failure message something readable for each alternative, the two marker types
// included.
std::ostream& operator<<(std::ostream& os, const Result& r) {
    std::visit(
        [&](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            // The choice has to be made at compile time, because the visitor is instantiated for
            // all five alternatives and only Yields has an object member to print.
            if constexpr (std::is_same_v<V, Throws>) {
                os << "null-reference error";
            } else if constexpr (std::is_same_v<V, Yields>) {
                os << "object " << v.object;
            } else {
                os << v;
            }
        },
        r);
    return os;
}

// Two shared variables, and references to them in every mode.
struct World {
    // The variables stand ahead of the references because members are initialised in declaration
    // order, and intShared, floatShared and boolShared are built from these three.
    IntVariable intVariable;
    FloatVariable floatVariable;
    BoolVariable boolVariable;

    // Constant mode: the 7 belongs to the reference itself, so ++ on it gives 8 and leaves the
    // shared integer alone.
    IntReference intConstant{7};
    IntReference intShared{engine::Ref<IntVariable>(intVariable)};
    // Variable mode with nothing behind it. Arithmetic takes it as 0, so missing + 2 gives 2,
    // while comparisons and ++ end in a null-reference error.
    IntReference intMissing{engine::Ref<IntVariable>()};
    FloatReference floatConstant{1.5f};
    FloatReference floatShared{engine::Ref<FloatVariable>(floatVariable)};
    FloatReference floatMissing{engine::Ref<FloatVariable>()};
    BoolReference boolShared{engine::Ref<BoolVariable>(boolVariable)};
    BoolReference boolMissing{engine::Ref<BoolVariable>()};

    // Left empty so that a row can apply an operator to a variable that is not there;
    // *noIntVariable + 2 has to end in the error, not in a number.
    engine::Ref<IntVariable> noIntVariable;
    engine::Ref<FloatVariable> noFloatVariable;
    engine::Ref<BoolVariable> noBoolVariable;
};

// One row of the table. A row that must change nothing repeats its starting values at the end:
// "IntReference shared + 2" starts at 3, gives 5 and ends with the integer at 3 and the float at
// 3.
struct OperatorCase {
    const char* operation;
    int intBefore;  // the shared integer before; the shared float starts at 3, the bool at true
    // Wrapped in a function so that the operator runs inside the test's try block, on a World
    // already set up. Evaluated in the table itself, a throwing case would go off during static
    // initialisation.
    std::function<Result(World&)> run;
    Result expected;
    // Compared even when run threw, so the rows with a missing variable also check that the shared
    // numbers kept their values.
    int intAfter;
    float floatAfter;
};

// Takes the operator's result by reference, so the stored address is that of the returned object
// and not of a copy.
Result Of(const IntVariable& v) {
    return Yields{&v};
}
Result Of(const FloatVariable& v) {
    return Yields{&v};
}
// The address is the reference's own, not that of the variable it writes to: ++intShared raises
// the variable but yields the reference.
Result Of(const IntReference& r) {
    return Yields{&r};
}
Result Of(const FloatReference& r) {
    return Yields{&r};
}

// The trailing columns are the expected result, the integer afterwards and the float afterwards.
// With a 32-bit int, max * 2 is 4294967294, which is -2 modulo 2^32, and min / -1 is 2147483648,
// one past the maximum, which wraps back to the minimum. The integer 2^24 + 1 is 16777217, which a
// float cannot hold; it rounds to 16777216, so the comparison through a float comes out true.
const OperatorCase kOperatorCases[] = {
    // Integer variable: arithmetic changes the shared value and yields the variable.
    {"IntVariable + 2", 3, [](World& w) { return Of(w.intVariable + 2); }, Yields{}, 5, 3},
    {"IntVariable - 5", 3, [](World& w) { return Of(w.intVariable - 5); }, Yields{}, -2, 3},
    {"IntVariable * 4", 3, [](World& w) { return Of(w.intVariable * 4); }, Yields{}, 12, 3},
    {"IntVariable / 2 truncates", 7, [](World& w) { return Of(w.intVariable / 2); }, Yields{}, 3,
     3},
    {"IntVariable -7 / 2 truncates toward zero", -7, [](World& w) { return Of(w.intVariable / 2); },
     Yields{}, -3, 3},
    {"IntVariable += 5", 3, [](World& w) { return Of(w.intVariable += 5); }, Yields{}, 8, 3},
    {"IntVariable + 2 read as a number", 3,
     [](World& w) -> Result { return static_cast<int>(w.intVariable + 2); }, 5, 5, 3},
    {"++IntVariable", 3, [](World& w) { return Of(++w.intVariable); }, Yields{}, 4, 3},
    {"IntVariable--", 3, [](World& w) { return Of(w.intVariable--); }, Yields{}, 2, 3},
    {"IntVariable max + 1 wraps", kMax, [](World& w) { return Of(w.intVariable + 1); }, Yields{},
     kMin, 3},
    {"IntVariable min - 1 wraps", kMin, [](World& w) { return Of(w.intVariable - 1); }, Yields{},
     kMax, 3},
    {"IntVariable max * 2 wraps", kMax, [](World& w) { return Of(w.intVariable * 2); }, Yields{},
     -2, 3},
    {"IntVariable min / -1 wraps", kMin, [](World& w) { return Of(w.intVariable / -1); }, Yields{},
     kMin, 3},
    {"++IntVariable at max wraps", kMax, [](World& w) { return Of(++w.intVariable); }, Yields{},
     kMin, 3},
    {"IntVariable == 3", 3, [](World& w) -> Result { return w.intVariable == 3; }, true, 3, 3},
    {"IntVariable != 3", 3, [](World& w) -> Result { return w.intVariable != 3; }, false, 3, 3},
    {"IntVariable > 2", 3, [](World& w) -> Result { return w.intVariable > 2; }, true, 3, 3},
    {"IntVariable < 3", 3, [](World& w) -> Result { return w.intVariable < 3; }, false, 3, 3},
    {"missing IntVariable + 2", 3, [](World& w) { return Of(*w.noIntVariable + 2); }, Throws{}, 3,
     3},
    {"missing IntVariable == 0", 3, [](World& w) -> Result { return *w.noIntVariable == 0; },
     Throws{}, 3, 3},

    // Integer reference: arithmetic yields a number and changes nothing.
    {"IntReference constant 7 + 2", 3, [](World& w) -> Result { return w.intConstant + 2; }, 9, 3,
     3},
    {"IntReference shared + 2", 3, [](World& w) -> Result { return w.intShared + 2; }, 5, 3, 3},
    {"IntReference missing + 2", 3, [](World& w) -> Result { return w.intMissing + 2; }, 2, 3, 3},
    {"IntReference shared * 3", 3, [](World& w) -> Result { return w.intShared * 3; }, 9, 3, 3},
    {"IntReference shared / 2", -7, [](World& w) -> Result { return w.intShared / 2; }, -3, -7, 3},
    {"IntReference shared max + 1 wraps", kMax, [](World& w) -> Result { return w.intShared + 1; },
     kMin, kMax, 3},
    {"IntReference shared min / -1 wraps", kMin,
     [](World& w) -> Result { return w.intShared / -1; }, kMin, kMin, 3},
    {"++IntReference shared", 3, [](World& w) { return Of(++w.intShared); }, Yields{}, 4, 3},
    {"IntReference shared--", 3, [](World& w) { return Of(w.intShared--); }, Yields{}, 2, 3},
    {"++IntReference constant changes only its constant", 3,
     [](World& w) -> Result { return (++w.intConstant).Value(); }, 8, 3, 3},
    {"++IntReference missing", 3, [](World& w) { return Of(++w.intMissing); }, Throws{}, 3, 3},
    {"IntReference 3 == 2.5", 3, [](World& w) -> Result { return w.intShared == 2.5f; }, false, 3,
     3},
    {"IntReference 3 > 2.5", 3, [](World& w) -> Result { return w.intShared > 2.5f; }, true, 3, 3},
    {"IntReference 3 < 2.5", 3, [](World& w) -> Result { return w.intShared < 2.5f; }, false, 3, 3},
    {"IntReference 3 != 2.5", 3, [](World& w) -> Result { return w.intShared != 2.5f; }, true, 3,
     3},
    {"IntReference 2^24 + 1 == 2^24 through a float", (1 << 24) + 1,
     [](World& w) -> Result { return w.intShared == 16777216.0f; }, true, (1 << 24) + 1, 3},
    {"IntReference 3 == 3 (an int operand goes through a float too)", 3,
     [](World& w) -> Result { return w.intShared == 3; }, true, 3, 3},
    {"IntReference missing == 0", 3, [](World& w) -> Result { return w.intMissing == 0.0f; },
     Throws{}, 3, 3},
    {"IntReference missing > 0", 3, [](World& w) -> Result { return w.intMissing > 0.0f; },
     Throws{}, 3, 3},

    // Float variable: arithmetic yields a number and leaves the variable alone.
    {"FloatVariable + 2", 3, [](World& w) -> Result { return w.floatVariable + 2; }, 5.0f, 3, 3},
    {"FloatVariable - 0.5", 3, [](World& w) -> Result { return w.floatVariable - 0.5f; }, 2.5f, 3,
     3},
    {"FloatVariable * 2", 3, [](World& w) -> Result { return w.floatVariable * 2.0f; }, 6.0f, 3, 3},
    {"FloatVariable / 0", 3, [](World& w) -> Result { return w.floatVariable / 0.0f; }, kInfinity,
     3, 3},
    {"FloatVariable * NaN", 3, [](World& w) -> Result { return w.floatVariable * kNaN; }, kNaN, 3,
     3},
    {"++FloatVariable", 3, [](World& w) { return Of(++w.floatVariable); }, Yields{}, 3, 4},
    {"FloatVariable--", 3, [](World& w) { return Of(w.floatVariable--); }, Yields{}, 3, 2},
    {"FloatVariable == 3", 3, [](World& w) -> Result { return w.floatVariable == 3; }, true, 3, 3},
    {"FloatVariable == NaN", 3, [](World& w) -> Result { return w.floatVariable == kNaN; }, false,
     3, 3},
    {"FloatVariable != NaN", 3, [](World& w) -> Result { return w.floatVariable != kNaN; }, true, 3,
     3},
    {"FloatVariable > NaN", 3, [](World& w) -> Result { return w.floatVariable > kNaN; }, false, 3,
     3},
    {"missing FloatVariable + 2", 3, [](World& w) -> Result { return *w.noFloatVariable + 2.0f; },
     Throws{}, 3, 3},

    // Float reference.
    {"FloatReference constant 1.5 - 0.5", 3,
     [](World& w) -> Result { return w.floatConstant - 0.5f; }, 1.0f, 3, 3},
    {"FloatReference shared + 2", 3, [](World& w) -> Result { return w.floatShared + 2; }, 5.0f, 3,
     3},
    {"FloatReference missing reads 0", 3, [](World& w) -> Result { return w.floatMissing.Value(); },
     0.0f, 3, 3},
    {"FloatReference missing + 2", 3, [](World& w) -> Result { return w.floatMissing + 2; }, 2.0f,
     3, 3},
    {"FloatReference missing ignores a write", 3,
     [](World& w) -> Result {
         // There is nowhere to store the 5. Unlike ++ on the same reference, SetValue must not
         // throw, and the read after it still gives 0.
         w.floatMissing.SetValue(5);
         return w.floatMissing.Value();
     },
     0.0f, 3, 3},
    {"FloatReference shared write", 3,
     [](World& w) -> Result {
         // Goes through to the World's floatVariable, so the last column is 5 and not the starting
         // 3.
         w.floatShared.SetValue(5);
         return w.floatShared.Value();
     },
     5.0f, 3, 5},
    {"FloatReference constant write changes only its constant", 3,
     [](World& w) -> Result {
         // The constant is stored in the reference, so 9 is read back while the shared float stays
         // at 3.
         w.floatConstant.SetValue(9);
         return w.floatConstant.Value();
     },
     9.0f, 3, 3},
    {"++FloatReference shared", 3, [](World& w) { return Of(++w.floatShared); }, Yields{}, 3, 4},
    {"++FloatReference missing", 3, [](World& w) { return Of(++w.floatMissing); }, Throws{}, 3, 3},
    {"FloatReference missing == 0", 3, [](World& w) -> Result { return w.floatMissing == 0; },
     Throws{}, 3, 3},
    {"FloatReference shared != NaN", 3, [](World& w) -> Result { return w.floatShared != kNaN; },
     true, 3, 3},
    {"FloatReference shared < 3.5", 3, [](World& w) -> Result { return w.floatShared < 3.5f; },
     true, 3, 3},

    // Boolean family: a missing variable counts as false for the reference.
    {"BoolVariable & false", 3, [](World& w) -> Result { return w.boolVariable & false; }, false, 3,
     3},
    {"BoolVariable | false", 3, [](World& w) -> Result { return w.boolVariable | false; }, true, 3,
     3},
    {"BoolVariable ^ true", 3, [](World& w) -> Result { return w.boolVariable ^ true; }, false, 3,
     3},
    {"BoolVariable == true", 3, [](World& w) -> Result { return w.boolVariable == true; }, true, 3,
     3},
    {"BoolVariable != true", 3, [](World& w) -> Result { return w.boolVariable != true; }, false, 3,
     3},
    {"BoolVariable falsity test", 3, [](World& w) -> Result { return !w.boolVariable; }, false, 3,
     3},
    {"missing BoolVariable == true", 3,
     [](World& w) -> Result { return *w.noBoolVariable == true; }, Throws{}, 3, 3},
    {"BoolReference shared == true", 3, [](World& w) -> Result { return w.boolShared == true; },
     true, 3, 3},
    {"BoolReference missing truth test", 3,
     [](World& w) -> Result { return static_cast<bool>(w.boolMissing); }, false, 3, 3},
    {"BoolReference missing & true", 3, [](World& w) -> Result { return w.boolMissing & true; },
     false, 3, 3},
    {"BoolReference missing | true", 3, [](World& w) -> Result { return w.boolMissing | true; },
     true, 3, 3},
    {"BoolReference missing ^ true", 3, [](World& w) -> Result { return w.boolMissing ^ true; },
     true, 3, 3},
    {"BoolReference missing == false", 3, [](World& w) -> Result { return w.boolMissing == false; },
     true, 3, 3},
};

// For each row: set the starting values, run the operator, turn a null-reference error into a
// marker, then compare the result and both shared numbers. The row's name goes into each message,
// since all rows share these few expectations.
TEST(ScriptableOperators, FollowTheTableOfEachFamily) {
    for (const OperatorCase& c : kOperatorCases) {
        // Built anew for each row, as many rows change a variable or a constant and would
        // otherwise alter the start of the next one.
        World w;
        w.intVariable.value = c.intBefore;
        w.floatVariable.value = 3;
        w.boolVariable.value = true;
        // Holds int 0, the first alternative, until one of the two paths below assigns it.
        Result result;
        try {
            // Another kind of exception is not caught here; it leaves the loop, and the rows after
            // it do not run.
            result = c.run(w);
        } catch (const engine::NullReferenceError&) {
            result = Throws{};
        }
        // An operation that yields its object must yield the very object it was applied to.
        Result expected = c.expected;
        // The row's null address can never equal a real one, so the result's own address is put in
        // its place before the comparison. If just one side is a Yields, nothing is replaced and
        // SameResult fails on the differing alternatives. The addresses themselves are compared in
        // YieldTheObjectTheyWereAppliedTo.
        if (std::holds_alternative<Yields>(expected) && std::holds_alternative<Yields>(result)) {
            expected = result;
            EXPECT_NE(std::get<Yields>(result).object, nullptr) << c.operation;
        }
        EXPECT_TRUE(SameResult(result, expected))
            << c.operation << ": got " << result << ", expected " << c.expected;
        EXPECT_EQ(w.intVariable.value, c.intAfter) << c.operation;
        // Exact comparison is enough: the floats in this column are whole numbers from 2 to 5,
        // which involve no rounding.
        EXPECT_EQ(w.floatVariable.value, c.floatAfter) << c.operation;
    }
}

// The objects are locals here, so their addresses can be compared directly, which a table row
// cannot do.
TEST(ScriptableOperators, YieldTheObjectTheyWereAppliedTo) {
    IntVariable x;
    FloatVariable y;
    IntReference r{engine::Ref<IntVariable>(x)};
    // Even the plain + writes: x goes from 0 to 1 here, to 2 with +=, to 3 with the postfix ++ and
    // to 4 through r, which refers to it.
    EXPECT_EQ(&(x + 1), &x);
    EXPECT_EQ(&(x += 1), &x);
    // The postfix form yields the variable itself after the change, unlike the built-in one, which
    // gives a copy of the old value.
    EXPECT_EQ(&(x++), &x);
    EXPECT_EQ(&(++y), &y);
    EXPECT_EQ(&(r++), &r);
    EXPECT_EQ(x.value, 4) << "three changes through the variable and one through the reference";
    EXPECT_EQ(y.value, 1);
}

// Built-in integer division by zero is undefined, so the divisor has to be tested beforehand. For
// the variable that test must also precede the write, since its / stores the quotient.
TEST(ScriptableOperators, IntegerDivisionByZeroThrowsAndChangesNothing) {
    IntVariable x;
    x.value = 4;
    EXPECT_THROW(x / 0, std::domain_error);
    EXPECT_EQ(x.value, 4);
    EXPECT_THROW(IntReference(4) / 0, std::domain_error);
}

// The reference holds on to the variable and not to a number: it is built before speed is set,
// then reads 2 and later 6. A value cached at construction or at the first read would fail here.
TEST(ScriptableReferences, ReadTheVariableAnewOnEveryRead) {
    FloatVariable speed;
    const FloatReference reference{engine::Ref<FloatVariable>(speed)};
    speed.value = 2;
    EXPECT_EQ(reference.Value(), 2);
    speed.value = 6;
    EXPECT_EQ(static_cast<float>(reference), 6) << "the implicit conversion reads the same way";
}

// After the variable is gone, the reference must behave like one whose Ref was empty from the
// start, without touching the freed memory.
TEST(ScriptableReferences, ReadAsMissingOnceTheVariableIsDestroyed) {
    // Kept on the heap so that its life can end before that of the reference.
    auto speed = std::make_unique<FloatVariable>();
    speed->value = 4;
    const FloatReference reference{engine::Ref<FloatVariable>(*speed)};
    speed.reset();
    // Reading and comparing part ways here. Value() falls back to 0, yet == 0 throws, so in a
    // comparison a missing variable cannot pass for one that holds 0.
    EXPECT_EQ(reference.Value(), 0);
    EXPECT_THROW((void)(reference == 0), engine::NullReferenceError);
    // A double operand takes the same operators as a float one.
    EXPECT_THROW((void)(reference == 0.0), engine::NullReferenceError);
    EXPECT_THROW((void)(reference < 1.0), engine::NullReferenceError);
    // A Ref made from a null pointer counts as missing in the same way as a default one.
    const IntReference count{engine::Ref<IntVariable>(nullptr)};
    EXPECT_THROW((void)(count > 0.5), engine::NullReferenceError);
    // Arithmetic follows the reading side: the missing variable counts as 0, so the sum is 2 and
    // nothing is thrown. The const in the assertion below comes from the declaration of sum.
    const auto sum = reference + 2.0;
    static_assert(std::is_same_v<decltype(sum), const float>, "single-precision arithmetic");
    EXPECT_EQ(sum, 2.0f);
}

// A default-constructed reference reads its own constant, so no Ref is involved. The quaternion's
// default is the identity and not zeros, because an all-zero quaternion describes no rotation.
TEST(ScriptableReferences, StartInConstantModeWithTheirDefaults) {
    EXPECT_TRUE(IntReference().UseConstant());
    EXPECT_EQ(IntReference().Value(), 0);
    EXPECT_EQ(FloatReference().Value(), 0);
    EXPECT_FALSE(BoolReference().Value());
    EXPECT_EQ(StringReference().Value(), "");
    EXPECT_EQ(SceneObjectReference().Value(), nullptr);
    EXPECT_EQ(TransformReference().Value(), nullptr);
    EXPECT_TRUE(engine::ExactlyEquals(Vector3Reference().Value(), engine::Vector3::Zero()));
    EXPECT_TRUE(
        engine::ExactlyEquals(QuaternionReference().Value(), engine::Quaternion::Identity()));
}

// The fallback belongs to the kind of reference: with nothing to read, it supplies the same
// default that its constant mode starts with.
TEST(ScriptableReferences, MissingVariablesYieldTheFamilyDefault) {
    EXPECT_EQ(StringReference(engine::Ref<StringVariable>()).Value(), "");
    EXPECT_TRUE(
        engine::ExactlyEquals(QuaternionReference(engine::Ref<QuaternionVariable>()).Value(),
                              engine::Quaternion::Identity()));
    EXPECT_TRUE(engine::ExactlyEquals(Vector2Reference(engine::Ref<Vector2Variable>()).Value(),
                                      engine::Vector2::Zero()));
    // An unauthored quaternion variable, though, holds all zeros.
    QuaternionVariable rotation;
    EXPECT_TRUE(engine::ExactlyEquals(rotation.value, engine::Quaternion{0, 0, 0, 0}));
    // A variable that exists is read as it stands; its zeros are not replaced by the identity,
    // which is reserved for a missing one.
    EXPECT_TRUE(engine::ExactlyEquals(
        QuaternionReference(engine::Ref<QuaternionVariable>(rotation)).Value(), rotation.value));
}

// Neither storing nor reading clamps: 7 lies outside 0 to 1 and comes back as 7. Code that relies
// on the limits has to apply them itself.
TEST(ScriptableVariables, RangeIsNotEnforced) {
    RangeVariable range;
    range.min = 0;
    range.max = 1;
    range.value = 7;
    // A Ref to FloatVariable accepts the range variable, so a float reference can read it like any
    // other float.
    EXPECT_EQ(FloatReference(engine::Ref<FloatVariable>(range)).Value(), 7);
}

TEST(ScriptableEquality, VariablesCompareByIdentityExceptBooleans) {
    BoolVariable on1, on2, off;
    on1.value = on2.value = true;
    EXPECT_TRUE(on1.Equals(&on2));
    EXPECT_FALSE(on1.Equals(&off));
    // Equal objects must hash alike, or a lookup in a hashed container could miss an entry that
    // equals the key.
    EXPECT_EQ(on1.GetHashCode(), on2.GetHashCode());

    FloatVariable a, b;
    a.value = b.value = 1.5f;
    // Both hold 1.5 but are separate objects, and for floats that alone decides.
    EXPECT_FALSE(a.Equals(&b));
    EXPECT_TRUE(a.Equals(&a));

    IntVariable i;
    i.value = 1;
    // True beside an integer 1: the two would match if the numbers were compared without looking
    // at the class.
    BoolVariable one;
    one.value = true;
    EXPECT_FALSE(one.Equals(&i)) << "another class is never equal";
    EXPECT_FALSE(one.Equals(nullptr));
    i.value = 42;
    // The hash follows the current number, so a variable used as a key must not change its value
    // while it is in a hashed container.
    EXPECT_EQ(i.GetHashCode(), 42u);
}

// What counts is the number read, whatever the mode: a constant 3 equals a reference to a variable
// holding 3, and both hash alike.
TEST(ScriptableEquality, NumericReferencesCompareByClassAndValue) {
    IntVariable shared;
    shared.value = 3;
    const IntReference constant3{3};
    const IntReference viaVariable{engine::Ref<IntVariable>(shared)};
    EXPECT_TRUE(constant3.Equals(&viaVariable));
    EXPECT_EQ(constant3.GetHashCode(), viaVariable.GetHashCode());
    EXPECT_FALSE(constant3.Equals(nullptr));
    const FloatReference float3{3.0f};
    EXPECT_FALSE(constant3.Equals(&float3)) << "another class is never equal";
    // Equals takes the missing variable as 0 and does not throw, in contrast to the == operator
    // with a number.
    const IntReference missing{engine::Ref<IntVariable>()};
    const IntReference constant0{0};
    EXPECT_TRUE(missing.Equals(&constant0)) << "a missing variable reads as 0";

    // By value NaN never equals NaN, so nan1 equals itself only because identity is considered
    // besides the number.
    const FloatReference nan1{kNaN}, nan2{kNaN};
    EXPECT_FALSE(nan1.Equals(&nan2));
    EXPECT_TRUE(nan1.Equals(&nan1)) << "the same record";
    // The two zeros compare equal but differ in their bits. A hash taken from the raw bits would
    // tell them apart and break the rule that equal keys hash alike.
    const FloatReference zero{0.0f}, negativeZero{-0.0f};
    EXPECT_TRUE(zero.Equals(&negativeZero));
    EXPECT_EQ(zero.GetHashCode(), negativeZero.GetHashCode());

    // Other references compare by identity.
    const StringReference s1{std::string("a")}, s2{std::string("a")};
    EXPECT_FALSE(s1.Equals(&s2));
    EXPECT_TRUE(s1.Equals(&s1));
}

// The second IntReference(1) is another object with the same number, so the set turns it away and
// holds two entries.
TEST(ScriptableEquality, HashedContainersKeyReferencesByValue) {
    // The default std::equal_to would need an == between two IntReferences, which does not exist,
    // so ReferenceEqual has to be passed explicitly.
    std::unordered_set<IntReference, std::hash<IntReference>, ReferenceEqual> set;
    set.insert(IntReference(1));
    set.insert(IntReference(1));
    set.insert(IntReference(2));
    EXPECT_EQ(set.size(), 2u);
}

}  // namespace
