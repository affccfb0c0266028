#pragma once

#include "ButtonLayout.h"
#include "IniFile.h"

#include <QPoint>
#include <QSize>
#include <QString>

// The sections, keys and defaults of Config.INI, each written once. Every function works on a
// document its caller loaded, so that the file is still read at each use and written in one go.
namespace settings {

inline const QString kCategories = QStringLiteral("Categories");
inline const QString kBtnConfig = QStringLiteral("BtnConfig");
inline const QString kSize = QStringLiteral("Size");
inline const QString kFavID = QStringLiteral("FavID");

// [BtnConfig]: the button grid, and whether links open in a new browser window.
ButtonLayout layout(const IniDocument& ini);
void setLayout(IniDocument& ini, const ButtonLayout& layout);
bool newWindow(const IniDocument& ini);
void setNewWindow(IniDocument& ini, bool on);

// [Categories]: each category's next button slot, within what a box can place.
int slotCounter(const IniDocument& ini, const QString& category);
void setSlotCounter(IniDocument& ini, const QString& category, int slot);

// [Size]: the main window, the DropZone's place, the active page and the hotkey.
QSize windowSize(const IniDocument& ini);
// Height first, then Width, as they have always been written.
void setWindowSize(IniDocument& ini, QSize size);
// The DropZone's top and its left edge's distance from the screen's right edge.
int dropZoneTop(const IniDocument& ini);
int dropZoneRight(const IniDocument& ini);
void setDropZonePlace(IniDocument& ini, int top, int right);
int activePage(const IniDocument& ini);
void setActivePage(IniDocument& ini, int page);
bool hotKey(const IniDocument& ini);
void setHotKey(IniDocument& ini, bool on);

// [FavID]: the counter of new favorite IDs.
int newId(const IniDocument& ini);
void setNewId(IniDocument& ini, int id);

} // namespace settings
