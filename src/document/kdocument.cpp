#include "kdocument.h"

KDocument::KDocument(QObject *parent)
    : QObject(parent)
{
}

KDocument::~KDocument() = default;

KDocument *KDocument::currentDocument()
{
    // Only the main document exists so far; the second platform's document
    // comes with the editing dispatcher's document switch.
    static KDocument mainDocument;
    return &mainDocument;
}

void KDocument::init()
{
}

void KDocument::deInit()
{
}
