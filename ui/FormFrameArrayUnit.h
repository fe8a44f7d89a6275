#pragma once
// The "Выбор параметров" dialog assembled at run time from a list of frame
// classes (labelled edits, combos, selection frames, path frames): every
// add/edit dialog and every report parameter dialog is one.
//
//     TFormFrameArray dlg(this);
//     TFrameBaseEdit* name = nullptr; TFrameDialog* path = nullptr;
//     if (!dlg.FrArray->CreateAndLink(&name, &path))
//         return;                                     // error already shown
//     TFrameBaseLabel::AlignLabels({name, path}, false, true, {}, {"Название:", "Путь:"});
//     ... configure and fill the frames ...
//     if (dlg.ShowModalValidated([&] { copy the values into the model; validate;
//                                      show its errors; return ok; }) != QDialog::Accepted)
//         return;                                     // cancelled, nothing changed
#include "FormBaseUnit.h"
#include "FrameBaseUnit.h"

#include <QList>
#include <QString>

#include <functional>

class QAction;
class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;

// A stack of frames created at run time, from the top in list order.
class TFrameBaseFrameArray : public TFrameBase {
    Q_OBJECT
public:
    // How to make one frame: the default name of its class (the class name
    // without the leading "T") and the constructor.
    struct TFrameClass {
        QString DefaultName;
        std::function<TFrameBase*(QWidget*)> Create;
    };
    template <class T>
    static TFrameClass ClassOf()
    {
        QString name = QString::fromLatin1(T::staticMetaObject.className());
        if (name.startsWith(QLatin1Char('T')))
            name.remove(0, 1);
        return {name, [](QWidget* parent) -> TFrameBase* { return new T(parent); }};
    }

    explicit TFrameBaseFrameArray(QWidget* parent = nullptr);
    ~TFrameBaseFrameArray() override;

    // Creates one frame per class, in order: owned by the array, named after
    // its class's default name and its index ("FrameBaseEdit0"), stacked from
    // the top; then runs ActionAutoFit.
    void CreateFrames(const QList<TFrameClass>& classes);
    template <class... T>
    void CreateFrames()
    {
        CreateFrames(QList<TFrameClass>{ClassOf<T>()...});
    }

    // Gives each non-null reference the frame of the same index. Fewer frames
    // than references (or a frame of another class than its reference) show
    // "Ошибка привязки переменных!\r\nTFrameBaseFrameArray.LinkFrames" and
    // give false.
    template <class... T>
    bool LinkFrames(T**... refs)
    {
        if (FFrames.size() < static_cast<int>(sizeof...(refs))) {
            ShowLinkError();
            return false;
        }
        int index = 0;
        bool ok = true;
        (LinkOne(refs, index++, ok), ...);
        if (!ok)
            ShowLinkError();
        return ok;
    }

    // Creates the frames of the references' classes and links them.
    template <class... T>
    bool CreateAndLink(T**... refs)
    {
        CreateFrames<T...>();
        return LinkFrames(refs...);
    }

    QList<TFrameBase*> Frames() const { return FFrames; }
    int FrameCount() const { return FFrames.size(); }
    TFrameBase* Frame(int index) const { return FFrames.value(index); }
    // The heights of the frames (only the visible ones when asked).
    int FramesHeight(bool visibleOnly) const;

    // Triggered after the frames are created; the form fits itself to them.
    QAction* ActionAutoFit = nullptr;

    static QString LinkErrorText()
    {
        return QStringLiteral("Ошибка привязки переменных!\r\nTFrameBaseFrameArray.LinkFrames");
    }

private:
    template <class T>
    void LinkOne(T** ref, int index, bool& ok)
    {
        if (!ref)
            return;
        *ref = qobject_cast<T*>(FFrames.at(index));
        if (!*ref)
            ok = false;
    }
    void ShowLinkError();

    QList<TFrameBase*> FFrames;
    QVBoxLayout* FLayout = nullptr;
};

class TFormFrameArray : public TFormBase {
    Q_OBJECT
public:
    explicit TFormFrameArray(QWidget* parent = nullptr);
    ~TFormFrameArray() override;

    void SetInfoVisible(bool flag);
    bool InfoVisible() const { return FInfoShown; }
    void SetInfoText(const QString& text);
    // Auto-fit counts only the visible frames.
    bool CountVisibleOnly = false;
    // The form's client height fitted to the frames: bottom strip + frames +
    // information strip when shown.
    void AutoFit();

    // Shows the dialog modally until it is cancelled or accept() (copy the
    // values into the model object, validate, show the errors) returns true.
    // Returns QDialog::Accepted or QDialog::Rejected.
    int ShowModalValidated(const std::function<bool()>& accept);

    QFrame* PanelInfo = nullptr;
    QLabel* LabelInfo = nullptr;
    TFrameBaseFrameArray* FrArray = nullptr;
    QFrame* PanelBottom = nullptr;
    QPushButton* BBOK = nullptr;
    QPushButton* BBCancel = nullptr;

    static constexpr int BottomHeight = 35;

private:
    bool FInfoShown = false;
};
