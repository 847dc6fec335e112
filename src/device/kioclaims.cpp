#include "kioclaims.h"

#include "kalarmlistmodel.h"
#include "kconfigacitons.h"
#include "kcustomoutputmanager.h"
#include "kinputactionmodel.h"
#include "kiomanager.h"

#include "settings/kusersetting.h"

#include <functional>
#include <optional>

namespace {

// requestIO(last, cur) of a picker: stores cur in the owner and gives the
// name to claim the number under, or nothing when the owner refuses it.
using Request = std::function<std::optional<QString>(int last, int cur)>;

QString registeredName(bool inputs, int n)
{
    const QStringList names = inputs ? KIOManager::instance()->inputRegistName()
                                     : KIOManager::instance()->outputRegistName();
    return n >= 0 && n < names.size() ? names.at(n) : QString();
}

bool isFree(bool inputs, int n)
{
    return inputs ? KIOManager::instance()->hasInput(n) : KIOManager::instance()->hasOutput(n);
}

// A picker coming up with its owner's stored number; returns the number the
// owner is left with in the registry (-1 none).
int comeUp(bool inputs, int stored, const Request &request)
{
    KIOManager *io = KIOManager::instance();
    if (stored >= 0 && !isFree(inputs, stored)) {
        const QString held = registeredName(inputs, stored);
        const std::optional<QString> own = request(stored, stored);
        if (own && held == *own)
            return stored;
    }
    if (stored < 0) {
        request(-1, -1);
        return -1;
    }
    if (isFree(inputs, stored)) {
        const std::optional<QString> name = request(-1, stored);
        if (!name)
            return -1;
        if (inputs)
            io->replaceInput(-1, stored, *name);
        else
            io->replaceOutput(-1, stored, *name);
        return stored;
    }
    // Another owner holds it.
    request(-1, -1);
    return -1;
}

} // namespace

namespace KIOClaims {

void claimStored()
{
    // In the order the pages bring their pickers up: custom outputs, the
    // heartbeat output, input actions, alarm inputs.
    KCustomOutputManager *outputs = KCustomOutputManager::instance();
    for (int i = 0; i < outputs->count(); ++i) {
        comeUp(false, outputs->gpioPins().at(i), [outputs, i](int, int cur) -> std::optional<QString> {
            outputs->setPin(i, cur);
            return outputs->outputNames().value(i);
        });
    }

    KUserSetting *settings = KUserSetting::instance();
    comeUp(false, settings->ioHeartBeat(), [settings, outputs](int, int cur) -> std::optional<QString> {
        settings->setIoHeartBeat(cur);
        return outputs->heartBeatOwnerName();
    });

    KInputActionModel *actions = KInputActionModel::instance();
    for (int i = 0; i < actions->rowCount(); ++i) {
        comeUp(true, actions->portNumber().at(i), [actions, i](int, int cur) -> std::optional<QString> {
            actions->setPortNumber(i, cur);
            return KConfigAcitons::instance()->displayText(actions->actionDescript().value(i));
        });
    }

    KAlarmListModel *alarms = KAlarmListModel::instance();
    for (int i = 0; i < alarms->length(); ++i) {
        comeUp(true, alarms->portNumber().at(i), [alarms, i](int last, int cur) -> std::optional<QString> {
            // a refused move keeps the old input: nothing is claimed then
            if (cur != last && !alarms->setPortNumber(i, cur))
                return std::nullopt;
            return QStringLiteral("报警:") + alarms->alarmDiscript().value(i);
        });
    }
}

} // namespace KIOClaims
