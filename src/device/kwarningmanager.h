#pragma once

#include <QObject>

// The one registry of machine warnings; gates machine actions.
class KWarningManager : public QObject
{
    Q_OBJECT
    // True while start-up still filters warnings; start-up clears it at its end.
    Q_PROPERTY(bool startupfilterHandleWarning READ startupfilterHandleWarning
                   WRITE setStartupfilterHandleWarning NOTIFY startupfilterHandleWarningChanged)
public:
    explicit KWarningManager(QObject *parent = nullptr);
    ~KWarningManager() override;

    static KWarningManager *instance();

    // Registers the built-in warning table.
    void init();

    bool startupfilterHandleWarning() const { return m_startupfilterHandleWarning; }
    void setStartupfilterHandleWarning(bool filter);

signals:
    void startupfilterHandleWarningChanged();

private:
    bool m_startupfilterHandleWarning = true;
};
