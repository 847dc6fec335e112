#pragma once

// The steps of an automation program, the scopes of the blocks they open and
// the interpreter that walks a program.
//
// A program is a flat list of steps, each with a nesting depth; a step that
// is followed by a deeper step opens a block. Every parameter is held as text
// and converted where it is used.

#include <QJsonObject>
#include <QList>
#include <QSharedPointer>
#include <QString>

#include <atomic>
#include <climits>
#include <functional>
#include <memory>

struct AutoPLCVM;

// Stop flag of a run: written by other threads, read by the run.
using AutoPLCStopFlag = std::atomic<bool>;

struct VMScope
{
    virtual ~VMScope() = default;
    int startLine = 0;
    virtual bool isEnd() { return true; }
    virtual bool isContinue() { return true; }
    virtual void enter() {}
    virtual void loopBack(AutoPLCVM &) {}
};
using VMScopePtr = QSharedPointer<VMScope>;

struct AutoPLCAction
{
    virtual ~AutoPLCAction() = default;

    QString key;
    QString name;
    QString className;
    QString userName;
    int deepth = 0;
    int isParent = 0;

    virtual QJsonObject encode() const;
    virtual void decode(const QJsonObject &obj);
    virtual QString encodeParam() const { return QString(); }
    virtual void decodeParam(const QString &) {}
    virtual void doAction(AutoPLCVM &vm, const AutoPLCStopFlag &stoped);
    virtual QString describe() const { return QStringLiteral("()"); }
    virtual VMScopePtr makeScope() const { return VMScopePtr(new VMScope); }

    // Four blanks per level of depth.
    QString indent() const;
    // The info line of a finished step: indentation, name, ": ", detail.
    void logDone(const QString &detail) const;
};
using AutoPLCActionPtr = QSharedPointer<AutoPLCAction>;

// Steps whose parameters are a fixed set of text members.
struct AutoPLCParamAction : AutoPLCAction
{
    QStringList paramKeys;
    QStringList paramValues;

    QString param(const QString &k) const;
    void setParam(const QString &k, const QString &v);
    int paramInt(const QString &k) const;
    double paramDouble(const QString &k) const;

    QString encodeParam() const override;
    void decodeParam(const QString &text) override;
};

struct AutoPLC_OnOffOutput : AutoPLCParamAction
{
    AutoPLC_OnOffOutput();
    void doAction(AutoPLCVM &vm, const AutoPLCStopFlag &stoped) override;
    QString describe() const override;
};

struct AutoPLC_SpeedString : AutoPLCParamAction
{
    AutoPLC_SpeedString();
    void doAction(AutoPLCVM &vm, const AutoPLCStopFlag &stoped) override;
    QString describe() const override;
};

struct AutoPLC_Jmp : AutoPLCParamAction
{
    AutoPLC_Jmp();
    void doAction(AutoPLCVM &vm, const AutoPLCStopFlag &stoped) override;
    QString describe() const override;
};

struct AutoPLC_While : AutoPLCParamAction
{
    struct VMScope_WhileEnd : VMScope
    {
        int remaining = 0;
        bool isEnd() override;
        bool isContinue() override { return remaining != 0; }
        void loopBack(AutoPLCVM &vm) override;
    };
    AutoPLC_While();
    void doAction(AutoPLCVM &vm, const AutoPLCStopFlag &stoped) override;
    QString describe() const override;
    VMScopePtr makeScope() const override;
};

struct AutoPLC_DelayTime : AutoPLCParamAction
{
    AutoPLC_DelayTime();
    void doAction(AutoPLCVM &vm, const AutoPLCStopFlag &stoped) override;
    QString describe() const override;
};

struct AutoPLC_SingleAxisMove : AutoPLCParamAction
{
    AutoPLC_SingleAxisMove();
    void doAction(AutoPLCVM &vm, const AutoPLCStopFlag &stoped) override;
    QString describe() const override;
    // The card motor of axisNum 0..5 from the settings; -1 for other values.
    static int cardAxis(int axisNum);

protected:
    void move(const AutoPLCStopFlag &stoped, bool wait);
};

struct AutoPLC_SingleAxisMoveNoWait : AutoPLC_SingleAxisMove
{
    AutoPLC_SingleAxisMoveNoWait();
    void doAction(AutoPLCVM &vm, const AutoPLCStopFlag &stoped) override;
};

struct AutoPLC_WaitMuitInput : AutoPLCParamAction
{
    AutoPLC_WaitMuitInput();
    void doAction(AutoPLCVM &vm, const AutoPLCStopFlag &stoped) override;
    QString describe() const override;
    QList<int> inputs() const;
    QList<bool> levels() const;
};

// The zone steps hand their work to the body installed by the cutter.
struct AutoPLC_CutZone : AutoPLCParamAction
{
    int head = 0;     // 0: X1 cuts, 1: X2 splits
    int platform = 0; // 0: Y1, 1: Y2
    void doAction(AutoPLCVM &vm, const AutoPLCStopFlag &stoped) override;
    QString describe() const override { return QStringLiteral("()"); }
};
struct AutoPLC_CutX1Y1 : AutoPLC_CutZone { AutoPLC_CutX1Y1(); };
struct AutoPLC_CutX2Y1 : AutoPLC_CutZone { AutoPLC_CutX2Y1(); };
struct AutoPLC_CutX1Y2 : AutoPLC_CutZone { AutoPLC_CutX1Y2(); };
struct AutoPLC_CutX2Y2 : AutoPLC_CutZone { AutoPLC_CutX2Y2(); };

struct AutoPLC_WaitPlatform : AutoPLCParamAction
{
    int platform = 0;
    void doAction(AutoPLCVM &vm, const AutoPLCStopFlag &stoped) override;
    QString describe() const override;
};
struct AutoPLC_WaitY1Platform : AutoPLC_WaitPlatform { AutoPLC_WaitY1Platform(); };
struct AutoPLC_WaitY2Platform : AutoPLC_WaitPlatform { AutoPLC_WaitY2Platform(); };

// What the cut and platform-wait steps ask of the cutter. The automation
// layer only knows this interface; the cutter installs its body.
class AutoPLCZoneRunner
{
public:
    virtual ~AutoPLCZoneRunner() = default;
    // Cuts (head 0, X1) or splits (head 1, X2) the zone of the platform.
    // Returns when done or when stoped is set.
    virtual void cutZone(int head, int platform, bool vision, const AutoPLCStopFlag &stoped) = 0;
    // Waits while the platform's cutting process works on the zone of the
    // head (0: X1, 1: X2); returns at once otherwise or when stoped is set.
    virtual void waitPlatform(int platform, int head, const AutoPLCStopFlag &stoped) = 0;

    static void setCurrent(std::shared_ptr<AutoPLCZoneRunner> runner);
    static std::shared_ptr<AutoPLCZoneRunner> current();
};

// The state of one run of a program.
struct AutoPLCVM
{
    std::function<void(int)> lineChanged;
    QList<VMScopePtr> scopes;
    QList<AutoPLCActionPtr> program;
    int scopeDepth = 0;
    bool jumped = false;
    int line = 0;

    static constexpr int kJumpErrorLine = 99999999;

    void tellLine();
    void run(const QList<AutoPLCActionPtr> &steps, const AutoPLCStopFlag &stoped, int startLine = 0);
    // Ends the run after a refused jump.
    void endRun();
};

// The fourteen step kinds in their order, by key, and a factory per key.
namespace AutoPLCSteps {
QStringList keys();
AutoPLCActionPtr make(const QString &key);
// The translated text of the automation layer.
QString tr(const char *text);
} // namespace AutoPLCSteps
