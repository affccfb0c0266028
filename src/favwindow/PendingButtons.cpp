/*
 * Packs each waiting button's three texts into its page's one buffer and reads them back. append
 * records where the button's texts start, then writes name, link and comment, each as a length
 * byte followed by its bytes. text steps over length bytes to reach the n-th.
 */
#include "PendingButtons.h"

#include <algorithm>
#include <cstring>

void PendingButtons::append(qint32 id, int captionBytes, const QRect& rect, QByteArrayView name, QByteArrayView link,
                            QByteArrayView comment) {
    const qsizetype start = texts.size();
    buttons.append(PendingButton{id, captionBytes, rect, start});
    // Each text is cut to 255 bytes so that its length fits the one byte before it.
    const QByteArrayView parts[] = {name.first(std::min<qsizetype>(name.size(), 255)),
                                    link.first(std::min<qsizetype>(link.size(), 255)),
                                    comment.first(std::min<qsizetype>(comment.size(), 255))};
    texts.resize(start + 3 + parts[0].size() + parts[1].size() + parts[2].size());
    char* out = texts.data() + start;
    for (const QByteArrayView& part : parts) {
        *out++ = char(part.size());
        std::memcpy(out, part.data(), part.size());
        out += part.size();
    }
}

QByteArrayView PendingButtons::text(const PendingButton& button, int n) const {
    qsizetype at = button.texts;
    for (int k = 0; k < n && at < texts.size(); ++k)
        at += 1 + static_cast<unsigned char>(texts[at]);
    if (at >= texts.size())
        return {};
    return QByteArrayView(texts).sliced(at + 1, std::min<qsizetype>(static_cast<unsigned char>(texts[at]), texts.size() - at - 1));
}
