#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// A publisher key as minisign writes it: the base64 line "RW..." of its .pub file.
struct MinisignKey {
    QByteArray keyId;     // 8 bytes
    QByteArray publicKey; // 32 bytes, Ed25519
};

// A detached signature file (.minisig): the signature over the file, and the global signature
// over that signature and the trusted comment.
struct MinisignSignature {
    bool prehashed = false; // "ED": over the file's BLAKE2b-512; "Ed": over its bytes
    QByteArray keyId;       // 8 bytes
    QByteArray signature;   // 64 bytes
    QByteArray trustedComment;
    QByteArray globalSignature; // 64 bytes
};

// Nothing when the text is no key; why in *why.
std::optional<MinisignKey> parseMinisignKey(const QByteArray& line, QString* why = nullptr);
std::optional<MinisignSignature> parseMinisignSignature(const QByteArray& file, QString* why = nullptr);

// Empty when signatureFile is a good signature of message by key; otherwise why not.
QString verifyMinisign(const MinisignKey& key, const QByteArray& signatureFile, const QByteArray& message);

// A "sha256" value of the update list: 64 hex digits, in either case. Lower-case bytes, or nothing.
std::optional<QByteArray> parseSha256(const QString& text);
// The SHA-256 of a file's bytes in lower-case hex; nothing when it cannot be read.
std::optional<QByteArray> fileSha256(const QString& path);
