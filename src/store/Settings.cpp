/*
 * Reads and writes each Config.INI setting on an IniDocument that the caller loaded and later
 * saves, pairing every key with its section and with the default returned when the key is missing.
 * Booleans are stored as the integers 1 and 0.
 */
#include "Settings.h"

namespace settings {

namespace {
const QString kQuantityPerLine = QStringLiteral("QuantityperLine");
const QString kCaptionLength = QStringLiteral("CaptionLength");
const QString kB2BHeight = QStringLiteral("B2BHeight");
const QString kB2BWidth = QStringLiteral("B2BWidth");
const QString kNewWindow = QStringLiteral("NewWindow");
const QString kHeight = QStringLiteral("Height");
const QString kWidth = QStringLiteral("Width");
const QString kTop = QStringLiteral("Top");
const QString kRight = QStringLiteral("Right");
const QString kCateID = QStringLiteral("CateID");
const QString kHotKey = QStringLiteral("HotKey");
const QString kNewID = QStringLiteral("NewID");
} // namespace

// Each field falls back to the value of a default-constructed ButtonLayout, so a file with only
// QuantityperLine set still yields a whole layout.
ButtonLayout layout(const IniDocument& ini) {
    const ButtonLayout defaults;
    ButtonLayout l;
    l.quantityPerLine = ini.readInteger(kBtnConfig, kQuantityPerLine, defaults.quantityPerLine);
    l.captionLength = ini.readInteger(kBtnConfig, kCaptionLength, defaults.captionLength);
    l.b2bHeight = ini.readInteger(kBtnConfig, kB2BHeight, defaults.b2bHeight);
    l.b2bWidth = ini.readInteger(kBtnConfig, kB2BWidth, defaults.b2bWidth);
    return l;
}

void setLayout(IniDocument& ini, const ButtonLayout& l) {
    ini.setInteger(kBtnConfig, kQuantityPerLine, l.quantityPerLine);
    ini.setInteger(kBtnConfig, kCaptionLength, l.captionLength);
    ini.setInteger(kBtnConfig, kB2BHeight, l.b2bHeight);
    ini.setInteger(kBtnConfig, kB2BWidth, l.b2bWidth);
}

// Only exactly 1 means on: a missing key reads as 0, and a stored 2 or -1 reads as off.
bool newWindow(const IniDocument& ini) { return ini.readInteger(kBtnConfig, kNewWindow, 0) == 1; }

void setNewWindow(IniDocument& ini, bool on) { ini.setInteger(kBtnConfig, kNewWindow, on ? 1 : 0); }

int slotCounter(const IniDocument& ini, const QString& category) {
    // A missing key counts as slot 1 before it passes through ButtonLayout::effectiveSlot, so a
    // category never given a counter starts at its first slot.
    return ButtonLayout::effectiveSlot(ini.readInteger(kCategories, category, 1));
}

void setSlotCounter(IniDocument& ini, const QString& category, int slot) { ini.setInteger(kCategories, category, slot); }

QSize windowSize(const IniDocument& ini) {
    // Defaults of 580 by 390 apply per key: a file with only Width=700 gives 700 by 390.
    return QSize(ini.readInteger(kSize, kWidth, 580), ini.readInteger(kSize, kHeight, 390));
}

void setWindowSize(IniDocument& ini, QSize size) {
    ini.setInteger(kSize, kHeight, size.height());
    ini.setInteger(kSize, kWidth, size.width());
}

// Defaults of 39 and 240 apply when the keys are missing.
int dropZoneTop(const IniDocument& ini) { return ini.readInteger(kSize, kTop, 39); }

int dropZoneRight(const IniDocument& ini) { return ini.readInteger(kSize, kRight, 240); }

void setDropZonePlace(IniDocument& ini, int top, int right) {
    ini.setInteger(kSize, kTop, top);
    ini.setInteger(kSize, kRight, right);
}

int activePage(const IniDocument& ini) { return ini.readInteger(kSize, kCateID, 0); }

void setActivePage(IniDocument& ini, int page) { ini.setInteger(kSize, kCateID, page); }

// Unlike newWindow, a missing key means on (default 1), while 0, 2 or any value other than 1 means
// off.
bool hotKey(const IniDocument& ini) { return ini.readInteger(kSize, kHotKey, 1) == 1; }

void setHotKey(IniDocument& ini, bool on) { ini.setInteger(kSize, kHotKey, on ? 1 : 0); }

// A missing key yields 0.
int newId(const IniDocument& ini) { return ini.readInteger(kFavID, kNewID, 0); }

void setNewId(IniDocument& ini, int id) { ini.setInteger(kFavID, kNewID, id); }

} // namespace settings
