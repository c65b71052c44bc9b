/*
 * Collects failed paths in state shared by the whole program: a depth counter, the list and an
 * optional teller. Batches raise and lower the depth, and the one that brings it back to 0 tells
 * the list, if there is one.
 */
#include "app/inputs/SceneLoadFailures.h"

#include <QMessageBox>
#include <QObject>

namespace SceneLoadFailures {

namespace {

int depth = 0;
QStringList collected;
Teller teller;

void tell(const QStringList& files)
{
    const QString title = QObject::tr("error");
    const QString text = QObject::tr("Cannot open to title");
    if (teller) {
        teller(title, text, files);
        return;
    }
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok);
    box.setInformativeText(files.join(QLatin1Char('\n')));
    box.exec();
}

} // namespace

Batch::Batch()
{
    ++depth;
}

Batch::~Batch()
{
    if (--depth > 0 || collected.isEmpty())
        return;
    // Copied and cleared before telling, because the box runs an event loop in which new failures
    // may be reported.
    const QStringList files = collected;
    collected.clear();
    tell(files);
}

void report(const QString& path)
{
    if (depth > 0) {
        if (!collected.contains(path))
            collected.append(path);
        return;
    }
    tell({path});
}

QStringList pending()
{
    return collected;
}

void setTeller(Teller t)
{
    teller = std::move(t);
}

} // namespace SceneLoadFailures
