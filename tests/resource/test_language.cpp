// The English and Russian interface. The translation files carry a finished
// translation for every entry; after the language switch (languageType 1 or
// 2 and the translators the dispatcher installs for it at start) the main
// window and every dialog show no text with a Chinese character: each window
// is opened, every page of its tab bars (and every page of the configuration
// tool) shown, and the visible items of its object tree read.
//
// The main window, the configuration tool (every page) and the password
// windows show their buttons' texts whole in both languages.
//
// Every visible Chinese text fails the test: one whose source the
// translation files know (its translation did not reach the window) and one
// they do not know yet (a text added without its translation: run lupdate
// over the sources and translate the new entries). With VARNEX_SHOT_DIR set,
// a picture of each window (and of each page of the configuration tool) in
// each language is left there.
#include "action/kactiondispatch.h"
#include "device/kwarningmanager.h"
#include "app/kcontextobjects.h"
#include "process/kcursedatamodel.h"
#include "process/kcursemanager.h"
#include "process/kcursethumview.h"
#include "process/kcurseview.h"
#include "settings/kmessageservice.h"
#include "settings/kusersetting.h"

#include "qmlfind.h"

#include <cmath>
#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlContext>
#include <QHash>
#include <QLibraryInfo>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

const QRegularExpression &cjk()
{
    // Chinese characters and punctuation; the full-width percent sign that
    // follows a progress figure is a sign, not a word.
    static const QRegularExpression re(QStringLiteral(
        "[\\x{3000}-\\x{303f}\\x{3400}-\\x{4dbf}\\x{4e00}-\\x{9fff}\\x{ff01}-\\x{ff04}\\x{ff06}-\\x{ff60}]"));
    return re;
}

QString tsPath(const QString &name)
{
    return QStringLiteral(VARNEX_SOURCE_DIR "/src/resource/language/") + name;
}

struct TsEntry
{
    QString context;
    QString source;
    QString translation;
    QString type;
};

QList<TsEntry> readTs(const QString &path, QString *error)
{
    QList<TsEntry> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = f.errorString();
        return out;
    }
    QXmlStreamReader xml(&f);
    QString context;
    TsEntry cur;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name"))
            context = xml.readElementText();
        else if (xml.name() == QLatin1String("message"))
            cur = TsEntry{context, QString(), QString(), QString()};
        else if (xml.name() == QLatin1String("source"))
            cur.source = xml.readElementText();
        else if (xml.name() == QLatin1String("translation")) {
            cur.type = xml.attributes().value(QLatin1String("type")).toString();
            cur.translation = xml.readElementText();
            out << cur;
        }
    }
    if (xml.hasError())
        *error = xml.errorString();
    return out;
}

} // namespace

class TestLanguage : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<QQmlEngine> m_engine;
    // Source texts of the translation files by context (a QML file's name).
    QHash<QString, QSet<QString>> m_known;

    // Texts the operator typed into the settings are data, shown as typed.
    QStringList m_dataTexts;
    bool isData(const QString &text) const
    {
        for (const QString &d : m_dataTexts)
            if (text.contains(d))
                return true;
        return false;
    }

    // The QML files whose objects hold an item: its own and its ancestors'.
    static QStringList contextsOf(QQuickItem *item)
    {
        QStringList out;
        for (QQuickItem *i = item; i; i = i->parentItem()) {
            for (QQmlContext *c = qmlContext(i); c; c = c->parentContext()) {
                const QString file = c->baseUrl().fileName();
                if (file.endsWith(QLatin1String(".qml"))) {
                    const QString name = file.left(file.size() - 4);
                    if (!out.contains(name))
                        out << name;
                }
            }
        }
        return out;
    }

    // Visible texts of the tree with a Chinese character:
    // "contexts|object (class): text".
    void collect(QObject *o, QStringList &found, QSet<QObject *> &seen)
    {
        if (!o || seen.contains(o))
            return;
        seen.insert(o);
        auto *item = qobject_cast<QQuickItem *>(o);
        if (item && !item->isVisible())
            return;
        if (item) {
            // What the operator typed or stored is data, not interface.
            for (const char *p : {"text", "title", "displayText", "placeholderText"}) {
                const QVariant v = o->property(p);
                if (v.type() == QVariant::String && cjk().match(v.toString()).hasMatch() && !isData(v.toString()))
                    found << contextsOf(item).join(QLatin1Char(',')) + QLatin1Char('|')
                                 + QStringLiteral("%1 (%2): %3")
                                       .arg(o->objectName(), QString::fromLatin1(o->metaObject()->className()),
                                            v.toString());
            }
            for (QQuickItem *c : item->childItems())
                collect(c, found, seen);
        }
        for (QObject *c : o->children())
            collect(c, found, seen);
    }

    QStringList chineseTexts(QQuickWindow *w)
    {
        QStringList found;
        QSet<QObject *> seen;
        if (cjk().match(w->title()).hasMatch()) {
            QStringList contexts;
            if (QQmlContext *c = qmlContext(w))
                contexts << c->baseUrl().fileName().section(QLatin1Char('.'), 0, 0);
            found << contexts.join(QLatin1Char(',')) + QStringLiteral("|window title: ") + w->title();
        }
        collect(w->contentItem(), found, seen);
        return found;
    }

    QList<QObject *> tabBars(QObject *root)
    {
        QList<QObject *> out;
        if (!root)
            return out;
        if (root->inherits("QQuickTabBar"))
            out << root;
        for (QObject *c : root->children())
            out += tabBars(c);
        if (auto *item = qobject_cast<QQuickItem *>(root))
            for (QQuickItem *c : item->childItems())
                if (!root->children().contains(c))
                    out += tabBars(c);
        return out;
    }

    // For the configuration tool, shows each page of its list in turn and
    // calls visit(page) with it shown; then the page shown before comes back.
    // Other windows: nothing.
    template <typename Visit>
    void forEachConfigPage(QQuickWindow *w, Visit visit)
    {
        if (w->objectName() != QLatin1String("ConfigDialog"))
            return;
        KUserSetting *s = KUserSetting::instance();
        const QString was = s->configCurrentTab();
        for (const QVariant &v : w->property("pageList").toList()) {
            const QString page = v.toString();
            if (page.startsWith(QLatin1Char('#')))
                continue;
            s->setConfigCurrentTab(page);
            QCoreApplication::processEvents();
            visit(page);
        }
        s->setConfigCurrentTab(was);
    }

    // Every view of a window: each page of its tab bars, and for the
    // configuration tool each page of its list.
    QStringList chineseInEveryView(QQuickWindow *w)
    {
        QStringList found = chineseTexts(w);
        QSet<QObject *> unique;
        for (QObject *bar : tabBars(w->contentItem())) {
            if (unique.contains(bar))
                continue;
            unique.insert(bar);
            const int count = bar->property("count").toInt();
            const int was = bar->property("currentIndex").toInt();
            for (int i = 0; i < count; ++i) {
                bar->setProperty("currentIndex", i);
                QCoreApplication::processEvents();
                found += chineseTexts(w);
            }
            bar->setProperty("currentIndex", was);
        }
        forEachConfigPage(w, [&](const QString &) { found += chineseTexts(w); });
        found.removeDuplicates();
        return found;
    }

    // Visible buttons whose text is cut: "caption (object)". A button's
    // label shrinks its font to fit before it cuts.
    void cutButtons(QQuickItem *item, QStringList &found)
    {
        if (!item || !item->isVisible())
            return;
        if (item->inherits("QQuickAbstractButton")) {
            auto *label = item->property("contentItem").value<QQuickItem *>();
            if (label && label->inherits("QQuickText") && label->property("truncated").toBool())
                found << QStringLiteral("%1 (%2)").arg(item->property("text").toString(), item->objectName());
        }
        for (QQuickItem *c : item->childItems())
            cutButtons(c, found);
    }
    // Visible captions wider than the room they were given: a text that
    // elides, or a one-line text whose laid-out width runs past its own
    // width (the field or label it captions): "text (object, width)".
    bool m_edges = false;
    // "en" or "ru": the language of the pictures
    QString m_lang;
    void cutCaptions(QQuickItem *item, QStringList &found)
    {
        if (!item || !item->isVisible())
            return;
        // a combo box's shown entry is judged with its box (cutComboTexts)
        const bool comboText = item->parentItem() && item->parentItem()->inherits("QQuickComboBox")
                               && item->parentItem()->property("contentItem").value<QQuickItem *>() == item;
        if (item->inherits("QQuickText") && !comboText) {
            const QString text = item->property("text").toString();
            const double content = item->property("contentWidth").toDouble();
            const bool oneLine = item->property("wrapMode").toInt() == 0;
            if (!text.trimmed().isEmpty() && item->width() > 0
                && (item->property("truncated").toBool() || (oneLine && content > item->width() + 1)))
                found << QStringLiteral("%1 (%2, %3 of %4)")
                             .arg(text, contextsOf(item).value(0))
                             .arg(std::ceil(content))
                             .arg(item->width());
        }
        // In a dialog (a window of fixed size), a caption or field running
        // past the window's right or bottom edge is cut too (a bottom
        // overrun is told as its amount past the right edge).
        if (m_edges && item->window() && (item->inherits("QQuickText") || item->inherits("QQuickTextInput"))
            && !item->property("text").toString().trimmed().isEmpty()) {
            const QPointF end = item->mapToScene(QPointF(item->width(), item->height()));
            const double right = std::max(end.x(), end.y() - item->window()->height() + item->window()->width());
            if (right > item->window()->width() + 1)
                found << QStringLiteral("%1 (%2, ends at %3 of %4)")
                             .arg(item->property("text").toString(), contextsOf(item).value(0))
                             .arg(std::ceil(right))
                             .arg(item->window()->width());
        }
        // A caption running past the right edge of a clipping area that
        // does not scroll sideways (a panel, a list) is cut by it.
        if (item->inherits("QQuickText") && !item->property("text").toString().trimmed().isEmpty()
            && item->width() > 0) {
            // where the text ends within its item (beside a check box's
            // indicator, centred in a button ...)
            const double lp = item->property("leftPadding").toDouble();
            const double room = item->width() - lp - item->property("rightPadding").toDouble();
            const double content = item->property("contentWidth").toDouble();
            const int align = item->property("horizontalAlignment").toInt();
            const double end = align == Qt::AlignRight ? lp + room
                             : align == Qt::AlignHCenter ? lp + (room + content) / 2
                                                         : lp + content;
            const double right = item->mapToScene(QPointF(end, 0)).x();
            for (QQuickItem *a = item->parentItem(); a; a = a->parentItem()) {
                if (!a->clip() || a->width() <= 0)
                    continue;
                if (a->inherits("QQuickFlickable")) {
                    // flickableDirection: 0 automatic, 1 sideways, 2 up and down, 3 both
                    const int direction = a->property("flickableDirection").toInt();
                    if (direction == 1 || direction == 3
                        || (direction == 0 && a->property("contentWidth").toDouble() > a->width() + 1))
                        break;
                }
                const double edge = a->mapToScene(QPointF(a->width(), 0)).x();
                if (right > edge + 1) {
                    found << QStringLiteral("%1 (%2, ends at %3 past %4 of %5)")
                                 .arg(item->property("text").toString(), contextsOf(item).value(0))
                                 .arg(std::ceil(right))
                                 .arg(a->objectName())
                                 .arg(edge);
                    break;
                }
            }
        }
        if (item->inherits("QQuickComboBox"))
            cutComboTexts(item, found);
        for (QQuickItem *c : item->childItems())
            cutCaptions(c, found);
    }
    // A combo box shows its chosen entry whole in the room its text item
    // leaves it (inside the box's paddings, beside its arrow), or cut short
    // with its tool tip telling it whole; its
    // drop-down, opened, shows every entry whole: "combo text (object in
    // file, text width of room)".
    bool m_inPopup = false;
    void cutComboTexts(QQuickItem *box, QStringList &found)
    {
        const QString shown = box->property("displayText").toString();
        // named by its object name or the caption beside it, and its file
        QString name = box->objectName();
        for (QQuickItem *p = box; name.isEmpty() && p; p = p->parentItem())
            name = !p->objectName().isEmpty() ? p->objectName() : p->property("caption").toString();
        QStringList files = contextsOf(box);
        files.removeAll(QStringLiteral("KComboBox"));
        const QString where = QStringLiteral("%1 in %2").arg(name, files.value(0));
        auto *text = box->property("contentItem").value<QQuickItem *>();
        if (text && text->isVisible() && !shown.trimmed().isEmpty()) {
            const double room =
                text->width() - text->property("leftPadding").toDouble() - text->property("rightPadding").toDouble();
            const double content = text->property("contentWidth").toDouble();
            // a box held narrower than its entry cuts it short and tells it
            // whole in its tool tip
            QString told;
            for (QObject *c : box->children())
                if (c->inherits("QQuickToolTipAttached"))
                    told = c->property("text").toString();
            const bool elided = text->property("truncated").toBool();
            if ((elided && told != shown) || (!elided && content > room + 1))
                found << QStringLiteral("combo %1 (%2, %3 of %4)").arg(shown, where).arg(std::ceil(content)).arg(room);
            // nor does the text run under the box's arrow
            auto *arrow = box->property("indicator").value<QQuickItem *>();
            const double end = text->x() + text->property("leftPadding").toDouble() + std::min(content, room);
            if (arrow && arrow->isVisible() && arrow->x() > text->x() && end > arrow->x() + 1)
                found << QStringLiteral("combo %1 (%2, ends at %3 under the arrow at %4)")
                             .arg(shown, where)
                             .arg(std::ceil(end))
                             .arg(arrow->x());
        }
        // nor does the box run past the room its owner was given
        if (QQuickItem *owner = box->parentItem()) {
            if (owner->width() > 0 && box->x() + box->width() > owner->width() + 1)
                found << QStringLiteral("combo %1 (%2, ends at %3 of %4)")
                             .arg(shown, where)
                             .arg(std::ceil(box->x() + box->width()))
                             .arg(owner->width());
        }
        if (m_inPopup)
            return;
        auto *popup = box->property("popup").value<QObject *>();
        if (!popup || box->property("count").toInt() <= 0)
            return;
        QMetaObject::invokeMethod(popup, "open");
        if (!QTest::qWaitFor([&] { return popup->property("opened").toBool(); }, 5000)) {
            found << QStringLiteral("combo %1: drop-down does not open").arg(where);
            return;
        }
        auto *list = popup->property("contentItem").value<QQuickItem *>();
        if (list && list->metaObject()->indexOfMethod("forceLayout()") >= 0)
            QMetaObject::invokeMethod(list, "forceLayout");
        QCoreApplication::processEvents();
        QStringList inList;
        m_inPopup = true;
        cutCaptions(list, inList);
        m_inPopup = false;
        // each entry once, with its text width in the list's room
        QStringList entries;
        for (const QString &c : inList) {
            const QString entry = c.section(QStringLiteral(" ("), 0, 0);
            if (!entries.contains(entry))
                entries << entry;
        }
        if (!entries.isEmpty())
            found << QStringLiteral("drop-down of %1 (%2 wide): ").arg(where).arg(list ? list->width() : 0)
                         + entries.join(QStringLiteral(" | "));
        QMetaObject::invokeMethod(popup, "close");
        if (!QTest::qWaitFor([&] { return !popup->property("visible").toBool(); }, 5000))
            found << QStringLiteral("combo %1: drop-down does not close").arg(where);
    }
    // The menus of a window (those made on first use made now), each opened
    // in turn: their entries' captions as cutCaptions finds them.
    void cutMenuCaptions(QQuickWindow *w, QStringList &found)
    {
        QList<QObject *> menus;
        std::function<void(QObject *)> walk = [&](QObject *o) {
            if (!o)
                return;
            if (o->metaObject()->indexOfProperty("menuComponent") >= 0) {
                QVariant m;
                QMetaObject::invokeMethod(o, "menu", Q_RETURN_ARG(QVariant, m));
            }
            if (o->inherits("QQuickMenu") && !menus.contains(o))
                menus << o;
            for (QObject *c : o->children())
                walk(c);
            if (auto *item = qobject_cast<QQuickItem *>(o))
                for (QQuickItem *c : item->childItems())
                    walk(c);
        };
        walk(w->contentItem());
        for (QObject *m : menus) {
            // a submenu opens from its parent menu only
            QMetaObject::invokeMethod(m, "open");
            if (!m->property("visible").toBool())
                continue;
            QTRY_VERIFY_WITH_TIMEOUT(m->property("opened").toBool(), 5000);
            QStringList inMenu;
            cutCaptions(qvariant_cast<QQuickItem *>(m->property("contentItem")), inMenu);
            for (const QString &c : inMenu)
                found << QStringLiteral("menu %1: ").arg(m->objectName()) + c;
            QMetaObject::invokeMethod(m, "close");
            QTRY_VERIFY_WITH_TIMEOUT(!m->property("visible").toBool(), 5000);
        }
    }
    QStringList cutCaptionsInEveryView(QQuickWindow *w)
    {
        QStringList found;
        cutCaptions(w->contentItem(), found);
        QSet<QObject *> unique;
        for (QObject *bar : tabBars(w->contentItem())) {
            if (unique.contains(bar))
                continue;
            unique.insert(bar);
            const int count = bar->property("count").toInt();
            const int was = bar->property("currentIndex").toInt();
            for (int i = 0; i < count; ++i) {
                bar->setProperty("currentIndex", i);
                QCoreApplication::processEvents();
                cutCaptions(w->contentItem(), found);
            }
            bar->setProperty("currentIndex", was);
        }
        int number = 0;
        forEachConfigPage(w, [&](const QString &page) {
            QStringList onPage;
            cutCaptions(w->contentItem(), onPage);
            for (const QString &b : onPage)
                found << page + QStringLiteral(": ") + b;
            // a picture of each page (its combo boxes among them)
            shot(w, QStringLiteral("%1_page%2_%3").arg(w->objectName()).arg(++number, 2, 10, QLatin1Char('0')).arg(m_lang));
        });
        found.removeDuplicates();
        return found;
    }
    QStringList cutButtonsInEveryView(QQuickWindow *w)
    {
        QStringList found;
        cutButtons(w->contentItem(), found);
        forEachConfigPage(w, [&](const QString &page) {
            QStringList onPage;
            cutButtons(w->contentItem(), onPage);
            for (const QString &b : onPage)
                found << page + QStringLiteral(": ") + b;
        });
        found.removeDuplicates();
        return found;
    }

    void shot(QQuickWindow *w, const QString &name)
    {
        const QString dir = qEnvironmentVariable("VARNEX_SHOT_DIR");
        if (dir.isEmpty())
            return;
        QTest::qWait(50);
        const QImage image = w->grabWindow();
        if (image.isNull() || !image.save(QDir(dir).filePath(name + QStringLiteral(".png"))))
            qWarning() << "no picture of" << name;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QDir::setCurrent(m_dir.path());
        KMessageService::setScripted({});
        // The curve objects as start-up wires them.
        KCurseManager::instance()->init();
        KCurseDataModel::instance()->init();
        KCurseView::instance()->init();
        KCurseThumView::instance()->init();
        QString error;
        for (const QString &f : {QStringLiteral("varnex_chinese.ts"), QStringLiteral("vxcore_chinese.ts")})
            for (const TsEntry &e : readTs(tsPath(f), &error))
                m_known[e.context].insert(e.source.trimmed());
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // What an operator typed stays as typed; the program's own default
        // texts are interface and are looked at like every other text.
        KUserSetting::instance()->setMachineName(QStringLiteral("一号激光切割机"));
        m_dataTexts << QStringLiteral("一号激光切割机");
    }

    void translationFilesFinished_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("russian");
        QTest::newRow("English interface") << "varnex_chinese.ts" << false;
        QTest::newRow("Russian interface") << "varnex_russian.ts" << true;
        QTest::newRow("English core") << "vxcore_chinese.ts" << false;
    }
    void translationFilesFinished()
    {
        QFETCH(QString, file);
        QFETCH(bool, russian);
        QString error;
        const QList<TsEntry> entries = readTs(tsPath(file), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(!entries.isEmpty());
        QStringList bad;
        for (const TsEntry &e : entries) {
            if (!e.type.isEmpty() || e.translation.isEmpty() || cjk().match(e.translation).hasMatch())
                bad << e.context + QLatin1String(": ") + e.source + QLatin1String(" [") + e.type + QLatin1Char(']');
            // A translation keeps the places of its arguments.
            for (const QString &arg : {QStringLiteral("%1"), QStringLiteral("%2"), QStringLiteral("%3"),
                                       QStringLiteral("%d")})
                if (e.source.count(arg) != e.translation.count(arg))
                    bad << e.context + QLatin1String(": ") + e.source + QLatin1String(" (") + arg + QLatin1Char(')');
        }
        QVERIFY2(bad.isEmpty(), qPrintable(bad.join(QLatin1Char('\n'))));
        if (russian) {
            // The Russian file is Russian: a Cyrillic letter in most entries.
            int cyrillic = 0;
            for (const TsEntry &e : entries)
                cyrillic += e.translation.contains(QRegularExpression(QStringLiteral("[\\x{0400}-\\x{04ff}]"))) ? 1 : 0;
            QVERIFY2(cyrillic > entries.size() / 2, qPrintable(QString::number(cyrillic)));
        }
    }

    // Qt's own texts (its dialogs' standard buttons) follow the interface
    // language where the system has Qt's catalog of it; English has none.
    void qtOwnTextsInTheLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("catalog"); // empty: none is loaded
        QTest::newRow("Chinese") << 0 << "qt_zh_CN";
        QTest::newRow("English") << 1 << "";
        QTest::newRow("Russian") << 2 << "qt_ru";
        QTest::newRow("Chinese after Russian") << 0 << "qt_zh_CN";
        QTest::newRow("unknown language") << 99 << "";
        QTest::newRow("negative language") << -1 << "";
    }
    void qtOwnTextsInTheLanguage()
    {
        QFETCH(int, language);
        QFETCH(QString, catalog);
        KUserSetting *s = KUserSetting::instance();
        const QString dir = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
        if (!catalog.isEmpty() && !QFile::exists(QDir(dir).filePath(catalog + QStringLiteral(".qm"))))
            QSKIP("Qt's catalog of this language is not installed");
        s->setLanguageType(language);
        KActionDispatch::instance()->changeLanguage();
        const QString yes = QCoreApplication::translate("QPlatformTheme", "&Yes");
        const QString cancel = QCoreApplication::translate("QPlatformTheme", "Cancel");
        if (language == 0) {
            QVERIFY2(cjk().match(yes).hasMatch() && cjk().match(cancel).hasMatch(), qPrintable(yes + cancel));
        } else if (language == 2) {
            const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04ff}]"));
            QVERIFY2(cyrillic.match(yes).hasMatch() && cyrillic.match(cancel).hasMatch(), qPrintable(yes + cancel));
        } else {
            QCOMPARE(yes, QStringLiteral("&Yes"));
            QCOMPARE(cancel, QStringLiteral("Cancel"));
        }
        s->setLanguageType(0);
        KActionDispatch::instance()->changeLanguage();
    }

    // The red alarm bar over the window leaves the right panel's buttons
    // free to be pressed: at the window's own size, the smallest and the
    // common screen, in each language, its rectangle meets none of them
    // (those enabled only with a selection among them; its reset button
    // shown).
    void alarmBarClearOfRightPanel_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QSize>("size");
        for (const QSize &size : {QSize(1200, 900), QSize(1366, 768), QSize(1920, 1080)}) {
            const QString at = QStringLiteral(" %1 x %2").arg(size.width()).arg(size.height());
            QTest::newRow(qPrintable(QStringLiteral("Chinese") + at)) << 0 << size;
            QTest::newRow(qPrintable(QStringLiteral("English") + at)) << 1 << size;
            QTest::newRow(qPrintable(QStringLiteral("Russian") + at)) << 2 << size;
        }
    }
    void alarmBarClearOfRightPanel()
    {
        QFETCH(int, language);
        QFETCH(QSize, size);
        KActionDispatch *d = KActionDispatch::instance();
        KUserSetting *s = KUserSetting::instance();
        s->setLanguageType(0);
        d->changeLanguage();
        s->setLanguageType(language);
        d->changeLanguage();
        KWarningManager *warnings = KWarningManager::instance();
        warnings->setShowWarningString(QStringLiteral("报警：未回原点报警"));
        warnings->setHasWarning(true);
        warnings->setHandleWarning(true);

        QQmlEngine engine;
        registerQmlTypes();
        publishContextObjects(engine.rootContext(), QDir::currentPath());
        QQmlComponent main(&engine, QUrl(QStringLiteral("qrc:/main.qml")));
        std::unique_ptr<QObject> root(main.create());
        QVERIFY2(root, qPrintable(main.errorString()));
        auto *win = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(win);
        win->resize(size);
        win->show();
        QVERIFY(QTest::qWaitForWindowExposed(win, 5000));
        // the top area's sections out of sight come right after the first frame
        QTRY_VERIFY_WITH_TIMEOUT(win->property("laterPartsMade").toBool(), 10000);
        win->showNormal();
        win->resize(size);
        QTRY_COMPARE_WITH_TIMEOUT(win->contentItem()->size(), QSizeF(size), 5000);

        QQuickItem *bar = nullptr;
        QQuickItem *right = nullptr;
        std::function<void(QQuickItem *)> find = [&](QQuickItem *i) {
            if (i->objectName() == QLatin1String("warningBar"))
                bar = i;
            else if (i->objectName() == QLatin1String("MainRight"))
                right = i;
            for (QQuickItem *c : i->childItems())
                find(c);
        };
        QTRY_VERIFY_WITH_TIMEOUT((find(win->contentItem()), bar && right && bar->isVisible()), 5000);
        const QRectF barRect = bar->mapRectToScene(QRectF(0, 0, bar->width(), bar->height()));
        QVERIFY2(barRect.width() > 100, qPrintable(QString::number(barRect.width())));
        QStringList covered;
        int buttons = 0;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *i) {
            if (!i->isVisible())
                return;
            if (i->inherits("QQuickAbstractButton") && i->width() > 0 && i->height() > 0) {
                ++buttons;
                const QRectF r = i->mapRectToScene(QRectF(0, 0, i->width(), i->height()));
                if (r.intersects(barRect))
                    covered << QStringLiteral("%1 (%2)").arg(i->property("text").toString(), i->objectName());
            }
            for (QQuickItem *c : i->childItems())
                walk(c);
        };
        // the right panel is loaded once the window shows
        QTRY_VERIFY_WITH_TIMEOUT((covered.clear(), buttons = 0, walk(right), buttons > 0), 10000);
        QVERIFY2(covered.isEmpty(), qPrintable(QStringLiteral("alarm bar over: ") + covered.join(QStringLiteral(", "))));
        shot(win, QStringLiteral("alarmbar_%1_%2x%3").arg(language).arg(size.width()).arg(size.height()));

        root.reset();
        warnings->setHandleWarning(false);
        warnings->setHasWarning(false);
        warnings->setShowWarningString(QString());
        s->setLanguageType(0);
        d->changeLanguage();
    }

    void windowsWithoutChinese_data()
    {
        QTest::addColumn<int>("language");
        QTest::newRow("English") << 1;
        QTest::newRow("Russian") << 2;
    }
    void windowsWithoutChinese()
    {
        QFETCH(int, language);
        KActionDispatch *d = KActionDispatch::instance();
        KUserSetting *s = KUserSetting::instance();
        // What the next start does: the stored language, then changeLanguage.
        s->setLanguageType(0);
        d->changeLanguage();
        s->setLanguageType(language);
        QSignalSpy switched(d, &KActionDispatch::notifySwitchLanguage);
        d->changeLanguage();
        QCOMPARE(switched.count(), 1);
        QCOMPARE(QCoreApplication::translate("ConfigDialog", "平台配置工具"),
                 language == 1 ? QStringLiteral("Platform configuration tool")
                               : QStringLiteral("Конфигурация платформы"));
        // The 回零 menu's entry that opens the homing settings is not named
        // like the homing itself.
        const QString homingSettings = QCoreApplication::translate("MainTop", "回原点设置");
        for (const char *context : {"ConfigDialog", "ConfigPages"})
            QVERIFY2(homingSettings != QCoreApplication::translate(context, "回原点"), qPrintable(homingSettings));
        // The question of "设置当前位置为零点", made of two texts around the
        // coordinate system's number, names the origin once.
        const QString zeroQuestion = QCoreApplication::translate("MainControlPanel", "确定将当前位置设置为[工件坐标系")
                                     + QLatin1Char('1')
                                     + QCoreApplication::translate("MainControlPanel", "]零点?");
        QVERIFY2(zeroQuestion.count(language == 1 ? QStringLiteral("origin") : QStringLiteral("нулём")) == 1,
                 qPrintable(zeroQuestion));
        // Russian keeps the English core file.
        QCOMPARE(QCoreApplication::translate("KCurseDataModel", "间距太小，无法插入 "),
                 QStringLiteral("Too close to insert a point "));

        m_engine = std::make_unique<QQmlEngine>();
        registerQmlTypes();
        publishContextObjects(m_engine->rootContext(), QDir::currentPath());
        QQmlComponent main(m_engine.get(), QUrl(QStringLiteral("qrc:/main.qml")));
        std::unique_ptr<QObject> root(main.create());
        QVERIFY2(root, qPrintable(main.errorString()));
        auto *win = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(win);
        // the smallest screen the window is made for
        win->resize(1366, 768);
        win->show();
        QVERIFY(QTest::qWaitForWindowExposed(win, 5000));
        // the top area's sections out of sight come right after the first frame
        QTRY_VERIFY_WITH_TIMEOUT(win->property("laterPartsMade").toBool(), 10000);
        // showing maximises it to the screen it finds: 1366 x 768 again
        win->showNormal();
        win->resize(1366, 768);
        QTRY_COMPARE_WITH_TIMEOUT(win->size(), QSize(1366, 768), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(win->contentItem()->size(), QSizeF(1366, 768), 5000);
        const QString lang = language == 1 ? QStringLiteral("en") : QStringLiteral("ru");
        m_lang = lang;
        QStringList failures, unknown;
        // A text made of sources the translation files hold for the files
        // its item comes from (a source alone, or sources joined with
        // numbers and signs) should have been translated. A text with
        // Chinese beyond those sources is new (a known word inside a new
        // text, as "文件" in "多文件", does not make it known).
        auto judge = [&](const QString &where, const QStringList &texts) {
            for (const QString &t : texts) {
                const QStringList contexts = t.section(QLatin1Char('|'), 0, 0).split(QLatin1Char(','));
                const QString shown = t.section(QLatin1Char('|'), 1);
                const QString text = shown.mid(shown.indexOf(QStringLiteral(": ")) + 2);
                QStringList sources;
                for (const QString &c : contexts)
                    for (const QString &src : m_known.value(c))
                        if (!src.isEmpty() && cjk().match(src).hasMatch() && text.contains(src))
                            sources << src;
                std::sort(sources.begin(), sources.end(),
                          [](const QString &a, const QString &b) { return a.size() > b.size(); });
                QString rest = text;
                for (const QString &src : sources)
                    rest.replace(src, QStringLiteral(" "));
                const bool known = !sources.isEmpty() && !cjk().match(rest).hasMatch();
                (known ? failures : unknown) << where + QLatin1String(" / ") + shown;
            }
        };
        judge(QStringLiteral("main window"), chineseInEveryView(win));
        // The main window, the configuration tool and the password windows
        // show their buttons' texts whole.
        QStringList cut = cutButtonsInEveryView(win);
        // The job panel and the rest of the main window at 1366 x 768.
        QStringList cutCaption;
        for (const QString &c : cutCaptionsInEveryView(win))
            cutCaption << QStringLiteral("main window: ") + c;
        // Its menus (the coordinate system's among them) show their entries whole.
        QStringList cutInMenus;
        cutMenuCaptions(win, cutInMenus);
        for (const QString &c : cutInMenus)
            cutCaption << QStringLiteral("main window: ") + c;
        shot(win, QStringLiteral("main_") + lang);
        QVariant files;
        QVERIFY(QMetaObject::invokeMethod(win, "dialogNames", Q_RETURN_ARG(QVariant, files)));
        const QStringList names = files.toStringList();
        QVERIFY(names.size() > 50);
        for (const QString &name : names) {
            QVariant item;
            QMetaObject::invokeMethod(win, "dialog", Q_RETURN_ARG(QVariant, item), Q_ARG(QVariant, name));
            auto *dialog = qobject_cast<QQuickWindow *>(item.value<QObject *>());
            if (!dialog)
                continue;
            QMetaObject::invokeMethod(dialog, "openWindow");
            if (!QTest::qWaitForWindowExposed(dialog, 3000))
                qWarning() << name << "not exposed";
            judge(name, chineseInEveryView(dialog));
            if (name == QLatin1String("ConfigDialog") || name == QLatin1String("PasswordDialog")
                || name == QLatin1String("LowPasswordDialog"))
                for (const QString &b : cutButtonsInEveryView(dialog))
                    cut << name + QStringLiteral(": ") + b;
            // The craft dialogs and the configuration tool show their
            // captions whole.
            if (name.startsWith(QLatin1String("Craft")) || name == QLatin1String("ConfigDialog")) {
                m_edges = name != QLatin1String("ConfigDialog");
                for (const QString &c : cutCaptionsInEveryView(dialog))
                    cutCaption << name + QStringLiteral(": ") + c;
                m_edges = false;
            }
            shot(dialog, QString(name).replace(QLatin1Char('/'), QLatin1Char('_')) + QLatin1Char('_') + lang);
            dialog->close();
        }
        QVERIFY2(cut.isEmpty(), qPrintable(QStringLiteral("button texts cut:\n") + cut.join(QLatin1Char('\n'))));
        for (const QString &c : cutCaption)
            qWarning().noquote() << "caption cut:" << c;
        QVERIFY2(cutCaption.isEmpty(),
                 qPrintable(QStringLiteral("captions wider than their room:\n") + cutCaption.join(QLatin1Char('\n'))));
        QVERIFY2(failures.isEmpty(), qPrintable(QStringLiteral("translation did not reach the window:\n")
                                                + failures.join(QLatin1Char('\n'))));
        QVERIFY2(unknown.isEmpty(), qPrintable(QStringLiteral("not in the translation files:\n")
                                               + unknown.join(QLatin1Char('\n'))));
        root.reset();
        m_engine.reset();
        s->setLanguageType(0);
        d->changeLanguage();
    }
};

QTEST_MAIN(TestLanguage)
#include "test_language.moc"

