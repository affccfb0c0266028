// Any bytes as the publisher key line of Update.ini, the .minisig beside the update list and
// the list itself: "key\n--\nsignature file\n--\nlist". Whatever is parsed must have the sizes
// of its fields, and a signature that holds for the list must fail for any other bytes.
#include "FuzzSupport.h"
#include "UpdateSignature.h"

#include <QList>

namespace {
QList<QByteArray> parts(const QByteArray& input) {
    QList<QByteArray> out;
    qsizetype from = 0;
    for (int i = 0; i < 2; ++i) {
        const qsizetype at = input.indexOf("\n--\n", from);
        if (at < 0)
            break;
        out.append(input.mid(from, at - from));
        from = at + 4;
    }
    out.append(input.mid(from));
    while (out.size() < 3)
        out.append(QByteArray());
    return out;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<QByteArray> p = parts(input);
    const QByteArray &keyLine = p[0], &signatureFile = p[1], &list = p[2];

    QString why;
    const auto key = parseMinisignKey(keyLine, &why);
    FUZZ_CHECK(key.has_value() == why.isEmpty(), keyLine);
    if (key) {
        FUZZ_CHECK(key->keyId.size() == 8 && key->publicKey.size() == 32, keyLine);
        // Exactly one spelling of a key is taken: the one minisign writes.
        FUZZ_CHECK(("Ed" + key->keyId + key->publicKey).toBase64() == keyLine.trimmed(), keyLine);
    }

    why.clear();
    const auto signature = parseMinisignSignature(signatureFile, &why);
    FUZZ_CHECK(signature.has_value() == why.isEmpty(), signatureFile);
    if (signature) {
        FUZZ_CHECK(signature->keyId.size() == 8 && signature->signature.size() == 64 &&
                       signature->globalSignature.size() == 64 && signature->trustedComment.size() <= 1024,
                   signatureFile);
        FUZZ_CHECK(!signature->trustedComment.contains('\n'), signatureFile);
    }

    if (!key)
        return 0;
    const QString verdict = verifyMinisign(*key, signatureFile, list);
    if (verdict.isEmpty()) {
        FUZZ_CHECK(signature.has_value(), signatureFile);
        // Good for these bytes means good for no others.
        FUZZ_CHECK(!verifyMinisign(*key, signatureFile, list + '\n').isEmpty(), list);
        QByteArray changed = list;
        if (!changed.isEmpty()) {
            changed[0] = char(changed[0] ^ 0x20);
            FUZZ_CHECK(!verifyMinisign(*key, signatureFile, changed).isEmpty(), list);
        }
    }
    return 0;
}
