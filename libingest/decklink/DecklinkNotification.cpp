#include "libingest/decklink/DecklinkNotification.h"

DecklinkNotification::DecklinkNotification(QObject* parent) : QObject(parent) {}
DecklinkNotification::~DecklinkNotification() = default;
