/*
 * Keeps one flag pointer per thread, swapped by Scope and read by the polls.
 */
#include "kimportcancel.h"

namespace {

thread_local const std::atomic<bool> *currentFlag = nullptr;

} // namespace

KImportCancel::Scope::Scope(const std::atomic<bool> *flag)
    : m_previous(currentFlag)
{
    currentFlag = flag;
}

KImportCancel::Scope::~Scope()
{
    // Restoring the outer flag lets scopes nest, ending innermost first.
    currentFlag = m_previous;
}

bool KImportCancel::requested()
{
    return currentFlag && currentFlag->load(std::memory_order_relaxed);
}

void KImportCancel::check()
{
    if (requested())
        throw KImportCancelled();
}
