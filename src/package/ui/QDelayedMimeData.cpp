/*
 * Announces each data request to listeners, then answers from whatever the base class has stored.
 */
#include "QDelayedMimeData.h"

QStringList QDelayedMimeData::formats() const
{
    return QMimeData::formats() + delayedFormats;
}

QVariant QDelayedMimeData::retrieveData(const QString &mimeType, QMetaType type) const
{
    emit dataRequested(const_cast<QDelayedMimeData *>(this), mimeType);
    return QMimeData::retrieveData(mimeType, type);
}
