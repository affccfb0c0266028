/*
 * Checks an update list against a minisign detached signature with libsodium's Ed25519, and hashes
 * files with SHA-256. verifyMinisign starts libsodium, parses the .minisig text, compares its key
 * id with the key that parseMinisignKey read, then checks the file signature and the global
 * signature over signature plus trusted comment. Every base64 field goes through strictBase64,
 * which fixes its length, so parsed signatures are 64 bytes and parsed keys 32. parseSha256 and
 * fileSha256 both give lower-case hex, so their results compare byte for byte.
 */
#include "UpdateSignature.h"

#include <QCryptographicHash>
#include <QFile>
#include <QList>

#include <sodium.h>

namespace {
// Both the key and the signature line decode to two algorithm bytes, then this many key id bytes,
// then the key or signature itself.
constexpr qsizetype kKeyIdBytes = 8;
// Longer comments than minisign itself writes are refused rather than carried along.
constexpr qsizetype kMaxCommentBytes = 1024;

// sodium_init runs once, on the first call, as a function-local static; its result 1 (already
// started) counts as ready like 0, and a failure is never retried.
bool ensureSodium() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Nothing when the text is not base64, decodes to a length other than expectedBytes, or is not the
// exact encoding of the bytes it decodes to.
std::optional<QByteArray> strictBase64(const QByteArray& text, qsizetype expectedBytes) {
    const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != expectedBytes)
        return std::nullopt;
    // The encoding of those bytes, exactly: a base64 text has a single spelling here.
    if (decoded.decoded.toBase64() != text)
        return std::nullopt;
    return decoded.decoded;
}

void setWhy(QString* why, const QString& text) {
    if (why)
        *why = text;
}

// True only when libsodium returns 0; libsodium reads exactly 64 signature bytes and 32 key bytes,
// the lengths the parsers fix.
bool ed25519Verify(const QByteArray& signature, const QByteArray& message, const QByteArray& publicKey) {
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()),
                                       reinterpret_cast<const unsigned char*>(message.constData()),
                                       quint64(message.size()),
                                       reinterpret_cast<const unsigned char*>(publicKey.constData())) == 0;
}
} // namespace

// Surrounding whitespace, such as the line end of a .pub file, is dropped first; the text must
// decode to 2 + 8 + 32 = 42 bytes, which is 56 base64 characters.
std::optional<MinisignKey> parseMinisignKey(const QByteArray& line, QString* why) {
    const QByteArray text = line.trimmed();
    const auto bytes = strictBase64(text, 2 + kKeyIdBytes + crypto_sign_PUBLICKEYBYTES);
    if (!bytes) {
        setWhy(why, QStringLiteral("The publisher key is not a minisign public key"));
        return std::nullopt;
    }
    if (!bytes->startsWith("Ed")) {
        setWhy(why, QStringLiteral("The publisher key is not an Ed25519 key"));
        return std::nullopt;
    }
    return MinisignKey{bytes->mid(2, kKeyIdBytes), bytes->mid(2 + kKeyIdBytes)};
}

// Only one trailing line break is forgiven: a file ending in two leaves five lines and is refused.
std::optional<MinisignSignature> parseMinisignSignature(const QByteArray& file, QString* why) {
    QList<QByteArray> lines = file.split('\n');
    // A final line break leaves one empty line behind; Windows line ends are tolerated.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray& l : lines)
        if (l.endsWith('\r'))
            l.chop(1);
    static const QByteArray untrusted = "untrusted comment: ";
    static const QByteArray trusted = "trusted comment: ";
    if (lines.size() != 4 || !lines[0].startsWith(untrusted) || !lines[2].startsWith(trusted)) {
        setWhy(why, QStringLiteral("The signature file is not in minisign's format"));
        return std::nullopt;
    }
    // The signature line decodes to 2 + 8 + 64 = 74 bytes; the global signature is its 64 bytes
    // alone, with no algorithm or key id.
    const auto sig = strictBase64(lines[1], 2 + kKeyIdBytes + crypto_sign_BYTES);
    const auto global = strictBase64(lines[3], crypto_sign_BYTES);
    if (!sig || !global) {
        setWhy(why, QStringLiteral("The signature file holds no valid signature"));
        return std::nullopt;
    }
    MinisignSignature s;
    const QByteArray alg = sig->left(2);
    if (alg == "ED")
        s.prehashed = true;
    else if (alg != "Ed") {
        setWhy(why, QStringLiteral("The signature's algorithm is unknown"));
        return std::nullopt;
    }
    s.keyId = sig->mid(2, kKeyIdBytes);
    s.signature = sig->mid(2 + kKeyIdBytes);
    s.trustedComment = lines[2].mid(trusted.size());
    // The untrusted line's limit adds its 19-byte prefix, so both comments may hold up to 1024
    // bytes of text.
    if (s.trustedComment.size() > kMaxCommentBytes || lines[0].size() > kMaxCommentBytes + untrusted.size()) {
        setWhy(why, QStringLiteral("The signature file's comment is too long"));
        return std::nullopt;
    }
    s.globalSignature = *global;
    return s;
}

QString verifyMinisign(const MinisignKey& key, const QByteArray& signatureFile, const QByteArray& message) {
    if (!ensureSodium())
        return QStringLiteral("The signature cannot be checked (libsodium did not start)");
    QString why;
    const auto sig = parseMinisignSignature(signatureFile, &why);
    if (!sig)
        return why;
    // The key id is compared before any verification, so a list signed by another key gets this
    // message and not a signature mismatch.
    if (sig->keyId != key.keyId)
        return QStringLiteral("The list is signed with another key (key id %1, expected %2)")
            .arg(QString::fromLatin1(sig->keyId.toHex().toUpper()), QString::fromLatin1(key.keyId.toHex().toUpper()));
    QByteArray signedBytes = message;
    if (sig->prehashed) {
        // For "ED" the message is replaced by its unkeyed 64-byte BLAKE2b hash, and that hash is
        // what the signature must cover.
        signedBytes.resize(crypto_generichash_BYTES_MAX);
        crypto_generichash(reinterpret_cast<unsigned char*>(signedBytes.data()), size_t(signedBytes.size()),
                           reinterpret_cast<const unsigned char*>(message.constData()), quint64(message.size()),
                           nullptr, 0);
    }
    if (!ed25519Verify(sig->signature, signedBytes, key.publicKey))
        return QStringLiteral("The signature does not match the list");
    // The trusted comment is signed too, together with the signature it stands beside.
    if (!ed25519Verify(sig->globalSignature, sig->signature + sig->trustedComment, key.publicKey))
        return QStringLiteral("The signature's trusted comment does not match");
    return QString();
}

// Anything but exactly 64 hex digits after trimming gives nothing; lower-casing makes an
// upper-case value equal to fileSha256's toHex output.
std::optional<QByteArray> parseSha256(const QString& text) {
    const QString t = text.trimmed();
    if (t.size() != 64)
        return std::nullopt;
    for (const QChar c : t)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return std::nullopt;
    return t.toLatin1().toLower();
}

std::optional<QByteArray> fileSha256(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // addData fails on a read error, and then no partial hash is returned.
    if (!hash.addData(&file))
        return std::nullopt;
    return hash.result().toHex();
}
