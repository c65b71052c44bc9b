#include "app/outputs/ImageSetup.h"

ImageSetup::ImageSetup(QWidget* parent, OutputInterface* output) : QDialog(parent), m_output(output) {}
ImageSetup::~ImageSetup() = default;

void ImageSetup::reloadPresets() {}

QString ImageSetup::localPath(Snapshot& request) const
{
    Q_UNUSED(request);
    return QString();
}
