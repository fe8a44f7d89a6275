/*
 * Answers dialogs and shows progress on a terminal, where nobody is asked to type anything. Dialog
 * calls print their text and return at once, with the answer taken from AssumeYes or the preset
 * paths. The progress log stores each line through its base class before printing, so the stored
 * lines stay complete even when Quiet holds back the output. The bar is redrawn on one terminal
 * line, and FBarShown tells the other methods to end that line before they write.
 */
#include "TerminalServicesUnit.h"

#include <QFileInfo>
#include <cstdio>
#include <unistd.h>

void TerminalPrint(const QString& text, bool toStdout)
{
    QString t = text;
    // The length is taken after the conversion to UTF-8, since a Cyrillic letter takes two bytes
    // there.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QByteArray b = t.toUtf8();
    FILE* f = toStdout ? stdout : stderr;
    fwrite(b.constData(), 1, size_t(b.size()), f);
    fputc('\n', f);
    fflush(f);
}

namespace {
QString kindName(TMsgKind kind)
{
    switch (kind) {
    case mkError: return QStringLiteral("ОШИБКА");
    case mkWarning: return QStringLiteral("ВНИМАНИЕ");
    case mkConfirmation: return QStringLiteral("ВОПРОС");
    default: return QStringLiteral("ИНФОРМАЦИЯ");
    }
}
} // namespace

int TTerminalDialogService::MessageBox(const QString& text, const QString& caption, int buttons, TMsgKind kind)
{
    // A box offering none of Yes, No and Cancel is a notice and returns mbOK. Quiet drops only
    // information notices; a question is printed even when its kind is mkInformation.
    const bool question = (buttons & (mbYes | mbNo | mbCancel)) != 0;
    if (!(Quiet && kind == mkInformation && !question))
        TerminalPrint(QStringLiteral("[") + kindName(kind) + QStringLiteral("] ") + caption + QStringLiteral(": ") +
                      text.trimmed());
    if (!question)
        return mbOK;
    if (AssumeYes) {
        // The answer must be a button the box offers: with --yes, mbOK | mbCancel gives mbOK;
        // without it the same box gives mbCancel, and a box with mbNo gives mbNo.
        const int answer = (buttons & mbYes) ? mbYes : mbOK;
        TerminalPrint(QStringLiteral("  -> ") + (answer == mbYes ? QStringLiteral("Да") : QStringLiteral("OK")) +
                      QStringLiteral(" (--yes)"));
        return answer;
    }
    const int answer = (buttons & mbNo) ? mbNo : mbCancel;
    TerminalPrint(QStringLiteral("  -> отказ (подтвердите флагом --yes)"));
    return answer;
}

int TTerminalDialogService::ChooseFromList(const QString& text, const QString& caption, const QStringList& items,
                                           int buttons, TMsgKind kind, int& index)
{
    // The first item is preselected, or -1 for an empty list. The index is set even when the
    // question is refused, so the caller has to look at the returned button first.
    index = items.isEmpty() ? -1 : 0;
    return MessageBox(text + QStringLiteral("\n") + items.join(QStringLiteral("; ")), caption, buttons, kind);
}

QString TTerminalDialogService::ChooseSaveFile(const QString& defaultFile, const QString& folder, const QString&)
{
    // A preset file wins over a preset folder, which only supplies the place for the default name.
    // With neither, the result is an empty string.
    if (!PresetFile.isEmpty())
        return PresetFile;
    if (!PresetFolder.isEmpty())
        return PresetFolder + QStringLiteral("/") + defaultFile;
    return QString();
}

QString TTerminalDialogService::ChooseOpenFile(const QString&, const QString&, const QString&)
{
    return PresetFile;
}

QString TTerminalDialogService::ChooseFolder(const QString&, const QString&)
{
    return PresetFolder;
}

void TTerminalProgressLog::AddLine(const QString& text, int size, int style, TColor color)
{
    TMemoryProgressLog::AddLine(text, size, style, color);
    // The bar leaves the cursor on its own line, so that line is ended first or the text would run
    // into it.
    if (FBarShown) {
        fputc('\n', stderr);
        FBarShown = false;
    }
    const bool error = color == clRed || color == clMaroon;
    if (Quiet && !error)
        return;
    if (!text.isEmpty())
        TerminalPrint((error ? QStringLiteral("! ") : QString()) + text);
}

void TTerminalProgressLog::ReplaceLine(const QString& text, int index, int style, TColor color, int size)
{
    TMemoryProgressLog::ReplaceLine(text, index, style, color, size);
    if (Quiet)
        return;
    if (FBarShown) {
        fputc('\n', stderr);
        FBarShown = false;
    }
    TerminalPrint(text);
}

void TTerminalProgressLog::IncProgress(int step)
{
    TMemoryProgressLog::IncProgress(step);
    PrintBar();
}

void TTerminalProgressLog::PrintBar()
{
    // The bar relies on "\r" to overwrite itself, so it is left out when stderr is redirected to a
    // file or pipe. An unchanged percentage is not drawn again.
    if (!isatty(fileno(stderr)) || !GaugeVisible || Total <= 0 || Gauge == FLastBar)
        return;
    FLastBar = Gauge;
    // The bar is 30 cells wide: a gauge of 45 gives 13 "#" and 17 ".". The gauge must stay within
    // 0..100, or one of the two lengths would go negative.
    const int filled = Gauge * 30 / 100;
    std::string bar(size_t(filled), '#');
    bar.append(size_t(30 - filled), '.');
    fprintf(stderr, "\r[%s] %3d%%", bar.c_str(), Gauge);
    fflush(stderr);
    FBarShown = true;
}

int TTerminalProgressLog::ShowInfo(bool modal, bool closable)
{
    if (FBarShown) {
        fputc('\n', stderr);
        FBarShown = false;
    }
    return TMemoryProgressLog::ShowInfo(modal, closable);
}

void TTerminalProgressLog::ResultMode(bool showOk)
{
    TMemoryProgressLog::ResultMode(showOk);
}
