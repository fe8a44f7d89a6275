#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("Зантрел. v1.9.0.6 от 06.09.2019 [Zantrel]"));
    w.show();
    return app.exec();
}
