/*
 * Builds the main menu as plain data, with no actions or handlers: an ordered list of menus, each
 * with its ordered items. The order in the list is the order on screen, and the object names
 * identify the entries independently of their captions.
 */
#include "MainMenuUnit.h"

// The entries are filled by position: Name, Caption, Key, Tag, SeparatorBefore for an item.
// Reordering the fields of the structures would silently shift values or stop the code compiling.
QList<TMainMenu> MainMenuLayout()
{
    // An empty sequence stands for an item without a shortcut.
    const QKeySequence none;
    // Tags do not follow the position: NOperUpLoad3 with tag 3 stands above NOperUpLoad2 with tag
    // 2, so moving an item must not renumber it. The mnemonics have to differ between menus;
    // "Отчеты" uses its second letter because "О" already opens "Операции". A true last value puts
    // the separator above the item, as between NOperDept and NOperUpLoad1.
    return {
        {QStringLiteral("NFile"), QStringLiteral("Файл"), QChar(u'Ф'),
         {{QStringLiteral("NExit"), QStringLiteral("Выход"), QKeySequence(Qt::ALT | Qt::Key_X), 0, false}}},
        {QStringLiteral("NOper"), QStringLiteral("Операции"), QChar(u'О'),
         {{QStringLiteral("NOperAppl"), QStringLiteral("Подача заявок о прикреплении по справкам"), QKeySequence(Qt::Key_F10), 0, false},
          {QStringLiteral("NOperSector"), QStringLiteral("Реестр участков"), none, 0, true},
          {QStringLiteral("NOperDoctor"), QStringLiteral("Реестр врачей"), none, 0, false},
          {QStringLiteral("NOperDept"), QStringLiteral("Реестр подразделений ЛПУ"), none, 0, false},
          {QStringLiteral("NOperUpLoad1"), QStringLiteral("Отгрузить участки в файл для слияния (не в ФОМС!)"), none, 1, true},
          {QStringLiteral("NOperLoad"), QStringLiteral("Загрузить данные по участкам из файла слияния"), none, 0, false},
          {QStringLiteral("NOperUpLoad3"), QStringLiteral("В ФОМС: Выгрузить только обновления по врачам\\подр-ям"), none, 3, true},
          {QStringLiteral("NOperUpLoad2"), QStringLiteral("В ФОМС: Выгрузить для отправки ВСЕ данные по участкам"), none, 2, false}}},
        {QStringLiteral("NService"), QStringLiteral("Сервис"), QChar(u'С'),
         {{QStringLiteral("NServiceLoad"), QStringLiteral("Загрузка справочников"), none, 0, false},
          {QStringLiteral("NServiceBackup"), QStringLiteral("Выполнить резервирование БД"), none, 0, false},
          {QStringLiteral("NServiceClear"), QStringLiteral("Очистка \"мусорных\" записей"), none, 0, true},
          {QStringLiteral("NServiceSettings"), QStringLiteral("Настройки"), none, 0, true}}},
        {QStringLiteral("NReport"), QStringLiteral("Отчеты"), QChar(u'т'),
         {{QStringLiteral("NReport1"), QStringLiteral("Список адресов на участке"), none, 1, false},
          {QStringLiteral("NReport2"), QStringLiteral("Список неоптимизированных адресов"), none, 2, false}}},
        {QStringLiteral("NHelp"), QStringLiteral("Помощь"), QChar(u'П'),
         {{QStringLiteral("NHelpSector"), QStringLiteral("Справка по участкам"), QKeySequence(Qt::Key_F1), 0, false},
          {QStringLiteral("NHelpAttach"), QStringLiteral("Справка по заявлениям"), none, 0, false},
          {QStringLiteral("NHelpRemote"), QStringLiteral("Удаленное управление"), none, 0, false},
          {QStringLiteral("NHelpAbout"), QStringLiteral("О программе"), none, 0, false}}},
    };
}
