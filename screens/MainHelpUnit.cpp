/*
 * Writes the sector help and the program details as formatted lines and shows them in modal
 * windows. The Fill functions know only the IProgressLog interface, so the same text can go to any
 * log. The Show functions create the form on the stack, set it up, pass it as that log and call
 * ShowInfo last, when the content is complete.
 */
#include "MainHelpUnit.h"

#include "ClassMainInfoUnit.h"
#include "ClassMainSettingsUnit.h"
#include "FbEngineUnit.h"
#include "FormInfoViewUnit.h"
#include "VersionInfoUnit.h"

#include <QFileInfo>
#include <QFrame>

void FillSectorHelp(IProgressLog* log)
{
    // Shortens the calls below: plain text is size 8, normal, in the window text colour. The
    // literals are decoded as UTF-8, so they must be compiled as UTF-8 or the Cyrillic text is
    // garbled.
    const auto line = [log](const char* text, int size = 8, int style = fsNormal, TColor color = clWindowText) {
        log->AddLine(QString::fromUtf8(text), size, style, color);
    };
    line("");
    // The arguments are ordered differently from AddLine: here style and colour stand before the
    // last number.
    log->ReplaceLine(QStringLiteral("Последовательность работы с программой:"), -1, fsBold, clNavy, 10);
    line("1) Выбрать ЛПУ для которого вносятся участки (кнопка с книжкой напротив строки с ЛПУ)");
    // The help quotes menu captions literally, here that of NOperDept in MainMenuLayout. Nothing
    // links the two, so a caption renamed there has to be changed here as well.
    line(
        "2) Внести список подразделений ЛПУ (меню \"Операции -> Реестр подразделений ЛПУ\"). Если состав подразделений "
        "неизвестен, создайте одну запись с кодом \"1\" и наименованием \"Основное подразделение\".");
    line("3) Внести участковых врачей в реестр (меню \"Операции -> Реестр врачей\").");
    line("4) Внести существующие участки (нажать F11 или кнопку с книжкой напротив строки с участком, или меню "
         "\"Операции-Реестр участков\"). На открывшейся форме \"Реестр участков ЛПУ\" нужно вносить и изменять участки "
         "с "
         "помощью соответствующих кнопок.");
    line("5) После внесения перечня участков в ЛПУ, необходимо выбирать участки и вносить для них адреса (на главной "
         "форме).");
    // Adjacent literals are joined into one line without a separator, so each piece carries its
    // own trailing space. The doubled backslash prints as one.
    line("На закладке \"Все адреса\" отображаются все внесенные адреса в участке. На данной закладке можно вносить как "
         "диапазоны домов для улицы\\н.п.(насел-го пункта), так и улицы и н.п. целиком (нужно указывать для них номер "
         "дома 0).");
    line("На закладках \"Улицы\" и \"Поселки\" вносится принадлежность целиком улицы или н.п. соответственно.");
    // Names the item NOperUpLoad2, the full export; step 7 names NOperUpLoad3, the export of
    // changes to doctors and departments only.
    line("6) После внесения ВСЕГО адресного состава по ВСЕМ участкам ЛПУ, необходимо сформировать файл для отправки в "
         "ФОМС (меню \"Операции\" -> \"В ФОМС: Выгрузить для отправки ВСЕ данные по участкам\").");
    line(" Данный режим отправки предполагает предоставление в ФОМС списка адресов для каждого участка на бумажном "
         "носителе, заверенных печатью (для сверки и учета). Список адресов можно выгрузить в меню \"Очтеты -> список "
         "адресов на участке\"");
    line("7) Если произошло изменение только по привязке врачей или подразделений к участкам, можно выгрузить только "
         "их. "
         "Для этого есть пункт меню \"Операции\" -> \"В ФОМС: Выгрузить только обновления по врачам\\подр-ям\".");
    line(" Данный режим отправки не требует предоставления в ФОМС бумажных отчетов.");
    line("8) Полученный файл отправить в ФОМС с помощью программы \"Тарвел-транспорт\" (ФОМС-клиент).");
    line("Примечание:", 10, fsBold, clNavy);
    line("Вносить адресный состав в участки можно с разных рабочих мест(каждый в свою базу). Но перед отправкой в ФОМС "
         "нужно делать слияние - с разных рабочих мест в какую-нибудь одну базу (меню \"Операции\" и "
         "Отгрузить\\Загрузить файл слияния). ");
    // Warnings are size 10 in maroon. Default arguments are positional, so size and style have to
    // be spelled out to reach the colour.
    line("Выгружать файл в ФОМС можно только с рабочего места, имеющего полный состав участков и адресов!!!", 10,
         fsNormal, clMaroon);
    line(
        "После отправки файла в ФОМС просматривайте файлы-ответы, содержащие протокол обработки. Некоторые файлы могут "
        "быть отбракованы при приеме, что будет указано в протоколе, включая причину отказа.",
        10, fsNormal, clMaroon);
    line("");
    line("Получение данных из других источников:", 8, fsBold, clNavy);
    line("Имеется возможность загрузить в программу данные, имеющиеся на текущий момент в ВЕЛТАКС (после согласования "
         "с IT-отделом ФОМС).");
}

// Either pointer may be null: without a connection the database version stays blank after its
// label, and without settings the path comes from the running program.
void FillAboutLines(IProgressLog* log, TComponent* connection, TClassMainSettings* settings)
{
    // The Comments field of the version information is printed after "от", so the first line reads
    // "Версия: <FileVersion> от <Comments>.".
    const TFileVersionInfo v = ProgramVersionInfo();
    log->AddLine(QStringLiteral("Версия: ") + v.FileVersion + QStringLiteral(" от ") + v.Comments +
                 QStringLiteral("."));
    log->AddLine(QStringLiteral("Версия базы: ") +
                 (connection ? TClassMainInfo::DatabaseVersion(connection) : QString()));
    // The database engine's client library takes the place of the server's
    // client file: its own version text.
    log->AddLine(QStringLiteral("Версия сервера: Firebird. ") + TFbEngine::ClientVersion() +
                 QStringLiteral(" (embedded)"));
    log->AddLine(QStringLiteral("Разработчик: ") + v.CompanyName);
    log->AddLine(QStringLiteral("Путь к приложению: "));
    const QString exe = settings ? settings->ExecutablePath() : ProgramExecutablePath();
    // absolutePath() normally has no trailing slash, so one is added: for "C:/App/prog.exe" the
    // folder becomes "C:/App/" and the line below prints the full path again. ProgramFolder() is
    // joined without a separator and so has to end with one itself.
    const QString folder = settings ? settings->ProgramFolder() : QFileInfo(exe).absolutePath() + QLatin1Char('/');
    log->AddLine(folder + QFileInfo(exe).fileName(), 8, fsNormal, clNavy);
}

namespace {
void HideCloseStrip(TFormInfoView& info)
{
    // A form without the panel is left as it is.
    if (info.PanelButtons)
        info.PanelButtons->hide();
}
} // namespace

void ShowSectorHelp(QWidget* parent)
{
    TFormInfoView info(parent);
    info.setWindowTitle(QStringLiteral("Справка по участкам"));
    // The window grows relative to the form's own size: 600 by 400 would become 800 by 550.
    info.resize(info.width() + 200, info.height() + 150);
    HideCloseStrip(info);
    FillSectorHelp(&info);
    // The form is destroyed when this function returns, so ShowInfo has to last until the window
    // is closed.
    info.ShowInfo(true, true);
}

void ShowAbout(QWidget* parent, TComponent* connection, TClassMainSettings* settings)
{
    TFormInfoView info(parent);
    info.setWindowTitle(QStringLiteral("Программа \"") + ProgramVersionInfo().ProductName + QStringLiteral("\""));
    HideCloseStrip(info);
    // Only the height is fixed, for the six lines of FillAboutLines; an additional line there
    // needs this number checked.
    info.resize(info.width(), 165);
    FillAboutLines(&info, connection, settings);
    info.ShowInfo(true, true);
}
