#pragma once
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Collects the warnings logged while it lives (one test at a time; not thread-safe).
class CurveWarnings {
public:
    CurveWarnings() : previous(qInstallMessageHandler(&CurveWarnings::handle)) { messages().clear(); }
    ~CurveWarnings() { qInstallMessageHandler(previous); }
    CurveWarnings(const CurveWarnings&) = delete;
    CurveWarnings& operator=(const CurveWarnings&) = delete;

    QStringList warnings() const { return messages(); }
    int count() const { return messages().size(); }

private:
    static QStringList& messages()
    {
        static QStringList list;
        return list;
    }
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (type == QtWarningMsg)
            messages().append(text);
    }

    QtMessageHandler previous;
};
