#pragma once

#include <QObject>

// The document of one drawing: owner of its entities, selection and snap points.
class KDocument : public QObject
{
    Q_OBJECT
public:
    explicit KDocument(QObject *parent = nullptr);
    ~KDocument() override;

    // The document currently selected in the editing dispatcher.
    static KDocument *currentDocument();

    // Start-up and shutdown steps of the current document (nothing to do yet).
    void init();
    void deInit();
};
