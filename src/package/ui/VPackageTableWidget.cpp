/*
 * Signals each mouse release on the table with its global screen position, rounded to whole
 * pixels.
 */
#include "VPackageTableWidget.h"

#include <QMouseEvent>

void VPackageTableWidget::mouseReleaseEvent(QMouseEvent *event)
{
    emit mouseReleasePoint(event->globalPosition().toPoint());
}
