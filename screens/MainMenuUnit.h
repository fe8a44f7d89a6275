#pragma once
// The main menu of the main window as data: the menus in order and, for each,
// its items with their object names, captions, keys, tags and the separators
// that stand before them. The main window builds its menu bar from it.
#include <QKeySequence>
#include <QList>
#include <QString>

struct TMainMenuItem {
    QString Name; // object name of the action ("NOperSector")
    QString Caption; // the item's text
    QKeySequence Key; // empty when none
    int Tag = 0; // the mode handed to the command (exports, reports)
    bool SeparatorBefore = false;
};

struct TMainMenu {
    QString Name; // object name of the menu ("NFile")
    QString Caption; // the text without the mnemonic
    QChar Mnemonic; // the letter that opens it with Alt
    QList<TMainMenuItem> Items;
};

QList<TMainMenu> MainMenuLayout();
