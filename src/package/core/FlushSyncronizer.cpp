/*
 * Holds one flush's counters, message list and end flags, and emits a signal when any of them
 * changes so that watchers can follow progress. The processed, failed and message counters are
 * atomics bumped with fetch-and-add. The count that is signalled is therefore the value after this
 * call's own increment. The setters signal only when the value actually differs. reset() returns
 * everything to zero so one object can serve several flushes.
 */
#include "FlushSyncronizer.h"

#include <QDebug>

FlushSyncronizer::FlushSyncronizer(QObject *parent)
    : QObject(parent)
{
    // Nothing is signalled here: the fields already start at 0, and the setters skip equal values.
    reset();
}

void FlushSyncronizer::setTotal(int count)
{
    if (m_total == count)
        return;
    m_total = count;
    emit totalChanged(count);
}

void FlushSyncronizer::incrementProcessed()
{
    // fetchAndAddOrdered returns the old value, so adding 1 gives the new count: 4 before the call
    // signals 5.
    emit itemsProcessedChanged(m_itemsProcessed.fetchAndAddOrdered(1) + 1);
}

void FlushSyncronizer::setProcessed(int count)
{
    if (m_itemsProcessed.loadRelaxed() == count)
        return;
    m_itemsProcessed.storeRelaxed(count);
    emit itemsProcessedChanged(count);
}

void FlushSyncronizer::incrementFailed()
{
    emit itemsFailedChanged(m_itemsFailed.fetchAndAddOrdered(1) + 1);
}

void FlushSyncronizer::setFailed(int count)
{
    if (m_itemsFailed.loadRelaxed() == count)
        return;
    m_itemsFailed.storeRelaxed(count);
    emit itemsFailedChanged(count);
}

void FlushSyncronizer::addMessage(const QString &text, bool isError)
{
    m_messages.append(FlushMessage{text, isError});
    m_messageCount.fetchAndAddOrdered(1);
    // The new message's index is count - 1, which is what newMessageError receives;
    // newMessageCount receives the count itself.
    const int count = m_messages.size();
    emit newMessage();
    emit newMessageCount(count);
    emit newMessageString(m_messages.last().text);
    if (isError)
        emit newMessageError(count - 1);
}

void FlushSyncronizer::cancel()
{
    m_canceled = true;
    emit flushCanceled();
    // Both overloads fire so that watchers connected to either form hear the end.
    emit flushCanceled(true);
}

void FlushSyncronizer::fail()
{
    m_failed = true;
    emit flushFailed();
    emit flushFailed(true);
}

void FlushSyncronizer::finish()
{
    m_finished = true;
    emit flushFinished();
    emit flushFinished(true);
}

void FlushSyncronizer::reset()
{
    setTotal(0);
    setProcessed(0);
    setFailed(0);
    // The message count and the list are cleared without any signal.
    m_messageCount.storeRelaxed(0);
    m_messages.clear();
    m_canceled = false;
    m_failed = false;
    m_finished = false;
}

void FlushSyncronizer::sayWarnings(const QStringList &said) const
{
    for (const FlushMessage &message : m_messages) {
        // Errors are skipped, and a warning is not repeated when its text exactly matches an entry
        // of said.
        if (!message.isError && !said.contains(message.text))
            qWarning().noquote() << message.text;
    }
}
