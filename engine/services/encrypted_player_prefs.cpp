/*
 * Keeps text values in the player's preferences under hashed names and with sealed contents, using
 * two subkeys derived from one password and salt. The constructor derives them and then judges the
 * file's attributes: it accepts the file, writes a first header, or sets the file aside and starts
 * afresh. A write passes the key through HashOf and the value through Seal; a read finds the same
 * hash and reverses the seal with Open, the hash serving as associated data both times. HasKey and
 * the integer methods go through the string ones, so they treat damaged values alike.
 */
#include "engine/services/encrypted_player_prefs.h"

#include <fmt/core.h>
#include <sodium.h>

#include <charconv>
#include <stdexcept>

#include "engine/core/engine_core.h"
#include "engine/core/log.h"
#include "engine/services/player_prefs.h"

namespace engine {
namespace {

constexpr std::string_view kCipher = "xchacha20poly1305-ietf";
constexpr std::string_view kKeyDerivationName = "argon2id13";
// What the check value seals, and under which associated data: no stored key hashes to it.
constexpr std::string_view kCheckPlain = "quillfen";
constexpr std::string_view kCheckAssociated = "check";
// Subkeys of the derived key, each for one use.
constexpr char kSubkeyContext[crypto_kdf_CONTEXTBYTES] = {'q', 'f', 'p', 'r', 'e', 'f', 's', '1'};
// The context and these ids feed the derivation, so changing them changes the subkeys. A different
// value key fails the check and gets an existing file set aside; a different name key passes the
// check, but the old entries are no longer found under their keys.
constexpr std::uint64_t kValueSubkey = 1;
constexpr std::uint64_t kNameSubkey = 2;

struct Limits {
    unsigned long long ops;
    std::size_t mem;
};

// The constructor, the attribute check and the attribute writer all take their numbers from here,
// so the recorded limits are the ones the key was derived with. Any kind other than Minimum gets
// the interactive limits.
Limits LimitsOf(KeyDerivation kind) {
    if (kind == KeyDerivation::Minimum)
        return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

void InitSodium() {
    // sodium_init returns 1 when the library is already running, so only a negative result is a
    // failure and a second store may call this again.
    if (sodium_init() < 0) throw std::runtime_error("the cryptography library cannot start");
}

const unsigned char* Bytes(std::string_view text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

}  // namespace

EncryptedPlayerPrefs::EncryptedPlayerPrefs(PlayerPrefs& prefs, std::string_view password,
                                           std::string_view salt, KeyDerivation limits)
    : prefs_(&prefs), limits_(limits) {
    InitSodium();
    // Argon2id takes a salt of a fixed size; the salt text is hashed down to it.
    unsigned char saltBytes[crypto_pwhash_SALTBYTES];
    // Unkeyed hashing accepts a salt text of any length, and the same text gives the same bytes on
    // every run, which the derivation needs to reach the same key again.
    crypto_generichash(saltBytes, sizeof saltBytes, Bytes(salt), salt.size(), nullptr, 0);
    const Limits chosen = LimitsOf(limits);
    Key derived{};
    if (crypto_pwhash(derived.data(), derived.size(), password.data(), password.size(), saltBytes,
                      chosen.ops, chosen.mem, crypto_pwhash_ALG_ARGON2ID13) != 0) {
        throw std::runtime_error("the preferences' key cannot be derived: out of memory");
    }
    // Values and names get separate subkeys, so the derived key itself is never used to seal or
    // hash and can be wiped as soon as both exist.
    crypto_kdf_derive_from_key(valueKey_.data(), valueKey_.size(), kValueSubkey, kSubkeyContext,
                               derived.data());
    crypto_kdf_derive_from_key(nameKey_.data(), nameKey_.size(), kNameSubkey, kSubkeyContext,
                               derived.data());
    sodium_memzero(derived.data(), derived.size());
    // Must follow the subkeys: judging or writing the check value calls Open or Seal, which use
    // valueKey_.
    TakeOrSetAside();
}

EncryptedPlayerPrefs::~EncryptedPlayerPrefs() {
    sodium_memzero(valueKey_.data(), valueKey_.size());
    sodium_memzero(nameKey_.data(), nameKey_.size());
}

EncryptedPlayerPrefs& EncryptedPlayerPrefs::Open(EngineCore& engine, PlayerPrefs& prefs,
                                                 std::string_view password, std::string_view salt,
                                                 KeyDerivation limits) {
    return engine.Services().Emplace<EncryptedPlayerPrefs>(prefs, password, salt, limits);
}

EncryptedPlayerPrefs* EncryptedPlayerPrefs::Find(const EngineCore& engine) {
    return engine.Services().Get<EncryptedPlayerPrefs>();
}

// Decides whether the file belongs to this key. Only a file with none of the five attributes
// counts as unsealed; one with some of them missing goes through the tests below and is refused.
void EncryptedPlayerPrefs::TakeOrSetAside() {
    const PlayerPrefs& prefs = *prefs_;
    const auto cipher = prefs.Attribute(kCipherAttribute);
    const auto derivation = prefs.Attribute(kKeyDerivationAttribute);
    const auto ops = prefs.Attribute(kOpsLimitAttribute);
    const auto mem = prefs.Attribute(kMemLimitAttribute);
    const auto check = prefs.Attribute(kCheckAttribute);
    if (!cipher && !derivation && !ops && !mem && !check) {
        WriteAttributes();  // a new store, or preferences no one sealed yet
        return;
    }
    const Limits chosen = LimitsOf(limits_);
    std::string refused;
    // An absent attribute is an empty optional, which compares unequal to any value, so it fails
    // these tests without a separate case. The plain text comparisons run first, leaving the check
    // value to tell a wrong password once cipher and limits are known to match.
    if (cipher != kCipher || derivation != kKeyDerivationName) {
        refused = "it is sealed with another cipher or key derivation";
    } else if (ops != std::to_string(chosen.ops) || mem != std::to_string(chosen.mem)) {
        refused = "its key was derived with other limits";
    } else if (!check || Open(*check, kCheckAssociated) != kCheckPlain) {
        refused = "it was sealed with another password, or its header is damaged";
    }
    if (refused.empty()) return;
    // The old file is set aside before the new attributes are written, so that they describe the
    // fresh store and do not overwrite the header of the refused one.
    prefs_->SetAside(refused);
    WriteAttributes();
}

void EncryptedPlayerPrefs::WriteAttributes() {
    const Limits chosen = LimitsOf(limits_);
    prefs_->SetAttribute(kCipherAttribute, kCipher);
    prefs_->SetAttribute(kKeyDerivationAttribute, kKeyDerivationName);
    prefs_->SetAttribute(kOpsLimitAttribute, std::to_string(chosen.ops));
    prefs_->SetAttribute(kMemLimitAttribute, std::to_string(chosen.mem));
    prefs_->SetAttribute(kCheckAttribute, Seal(kCheckPlain, kCheckAssociated));
}

// The hash has no random part, so a key always maps to the same stored name and can be looked up.
// Its 32 bytes become 64 hexadecimal digits, plus the terminating zero that sodium_bin2hex writes.
std::string EncryptedPlayerPrefs::HashOf(std::string_view key) const {
    unsigned char hash[crypto_generichash_BYTES];
    crypto_generichash(hash, sizeof hash, Bytes(key), key.size(), nameKey_.data(), nameKey_.size());
    char hex[2 * sizeof hash + 1];
    sodium_bin2hex(hex, sizeof hex, hash, sizeof hash);
    return hex;
}

// nonce || ciphertext and tag, in base64.
std::string EncryptedPlayerPrefs::Seal(std::string_view plain, std::string_view associated) const {
    // Room for a 24-byte nonce, the ciphertext, as long as the plain text, and a 16-byte tag. The
    // 8 bytes of kCheckPlain take 24 + 8 + 16 = 48 bytes, which are 64 characters in base64.
    std::string sealed(crypto_aead_xchacha20poly1305_ietf_NPUBBYTES + plain.size() +
                           crypto_aead_xchacha20poly1305_ietf_ABYTES,
                       '\0');
    auto* out = reinterpret_cast<unsigned char*>(sealed.data());
    // Nonces come from the system's secure generator: a nonce repeated under one key gives the
    // seal away, so never from a seeded source.
    randombytes_buf(out, crypto_aead_xchacha20poly1305_ietf_NPUBBYTES);
    unsigned long long length = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        out + crypto_aead_xchacha20poly1305_ietf_NPUBBYTES, &length, Bytes(plain), plain.size(),
        Bytes(associated), associated.size(), nullptr, out, valueKey_.data());
    std::string text(sodium_base64_ENCODED_LEN(sealed.size(), sodium_base64_VARIANT_ORIGINAL),
                     '\0');
    sodium_bin2base64(text.data(), text.size(), out, sealed.size(), sodium_base64_VARIANT_ORIGINAL);
    text.resize(text.size() - 1);  // the terminating zero
    return text;
}

// Undoes Seal, giving nothing when the text is not base64, is too short or fails authentication.
// An empty string is a valid result and differs from nothing.
std::optional<std::string> EncryptedPlayerPrefs::Open(std::string_view text,
                                                      std::string_view associated) const {
    // Base64 never decodes to more bytes than it has characters, so the text's own size is enough.
    // With no end pointer passed, sodium_base642bin also rejects trailing characters it cannot
    // decode.
    std::string sealed(text.size(), '\0');
    std::size_t length = 0;
    auto* bytes = reinterpret_cast<unsigned char*>(sealed.data());
    if (sodium_base642bin(bytes, sealed.size(), text.data(), text.size(), nullptr, &length, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0)
        return std::nullopt;
    constexpr std::size_t kOverhead =
        crypto_aead_xchacha20poly1305_ietf_NPUBBYTES + crypto_aead_xchacha20poly1305_ietf_ABYTES;
    // Guards the unsigned subtractions below, which would wrap around for fewer than 40 bytes.
    // Exactly 40 bytes is a sealed empty string and goes on.
    if (length < kOverhead) return std::nullopt;
    std::string plain(length - kOverhead, '\0');
    unsigned long long plainLength = 0;
    // The tag covers both the ciphertext and the associated data, so a wrong key, a changed byte
    // or another stored name all end in the same failure.
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            reinterpret_cast<unsigned char*>(plain.data()), &plainLength, nullptr,
            bytes + crypto_aead_xchacha20poly1305_ietf_NPUBBYTES,
            length - crypto_aead_xchacha20poly1305_ietf_NPUBBYTES, Bytes(associated),
            associated.size(), bytes, valueKey_.data()) != 0)
        return std::nullopt;
    plain.resize(plainLength);
    return plain;
}

void EncryptedPlayerPrefs::WarnOnce(const std::string& storedKey) const {
    // insert reports whether the name was new, which makes the set both the record and the test.
    // It is mutable because the const read methods warn too.
    if (!warned_.insert(storedKey).second) return;
    Log::Warning(fmt::format(
        "the preference stored under {} cannot be opened: it is damaged, or was moved there from "
        "another key; it reads as absent",
        storedKey));
}

bool EncryptedPlayerPrefs::HasKey(std::string_view key) const {
    // Opens the value instead of just looking for the name, so a damaged entry counts as missing
    // here as it does in GetString, and may cause the warning.
    return GetString(key).has_value();
}

std::optional<std::string> EncryptedPlayerPrefs::GetString(std::string_view key) const {
    const std::string stored = HashOf(key);
    const auto sealed = prefs_->Get(stored);
    if (!sealed) return std::nullopt;
    auto plain = Open(*sealed, stored);
    if (!plain) WarnOnce(stored);
    return plain;
}

std::string EncryptedPlayerPrefs::GetString(std::string_view key, std::string_view fallback) const {
    auto value = GetString(key);
    return value ? std::move(*value) : std::string(fallback);
}

int EncryptedPlayerPrefs::GetInt(std::string_view key, int fallback) const {
    const auto text = GetString(key);
    if (!text) return fallback;
    int value = 0;
    const char* end = text->data() + text->size();
    const auto [last, error] = std::from_chars(text->data(), end, value);
    // The whole text must be consumed: "12x" stops at the x and gives the fallback, as do an empty
    // text, a leading space or plus sign, and a number too large for int.
    return error == std::errc() && last == end ? value : fallback;
}

void EncryptedPlayerPrefs::SetString(std::string_view key, std::string_view value) {
    const std::string stored = HashOf(key);
    // Sealing anew changes the text even for the same value: leave an equal value alone, so
    // that setting what is already there writes nothing.
    if (const auto sealed = prefs_->Get(stored); sealed && Open(*sealed, stored) == value) return;
    prefs_->Set(stored, Seal(value, stored));
    // The entry is good again, so damage that comes later deserves a new warning.
    warned_.erase(stored);
}

void EncryptedPlayerPrefs::SetInt(std::string_view key, int value) {
    SetString(key, std::to_string(value));
}

void EncryptedPlayerPrefs::DeleteKey(std::string_view key) {
    prefs_->DeleteKey(HashOf(key));
}

void EncryptedPlayerPrefs::DeleteAll() {
    prefs_->DeleteAll();
    warned_.clear();
}

std::vector<EncryptedPlayerPrefs::Entry> EncryptedPlayerPrefs::List() const {
    std::vector<Entry> entries;
    // The stored name is all that Open needs as associated data, so values can be listed without
    // knowing the original keys. Entries that do not open are kept with no value, and no warning
    // is logged for them.
    for (const auto& [stored, sealed] : prefs_->Values())
        entries.push_back({stored, Open(sealed, stored)});
    return entries;
}

}  // namespace engine
