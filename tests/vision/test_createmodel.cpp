// The contour-model window on a drawn picture: range extraction, the brush,
// the recognition point, zoom and pan, saving through the store's name
// prompt (cancelled, refused, overwritten) and closing; and the store's
// preview of the current model.
#include "kcontourview.h"
#include "kcreatemodel.h"
#include "kmessageservice.h"
#include "kvisionprompts.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QtTest>

#include <algorithm>

namespace {

// A black picture with white filled rectangles (picture pixels).
QImage picture(const QList<QRect> &blocks, QImage::Format format = QImage::Format_Grayscale8)
{
    QImage img(400, 300, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    for (const QRect &r : blocks)
        p.fillRect(r, Qt::white);
    p.end();
    return img.convertToFormat(format);
}

void send(QWidget *w, QEvent::Type type, const QPoint &at, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// The window point over picture point p (the window's mapping truncates).
QPoint over(KCreateModel *m, const QPoint &p)
{
    QPoint w = m->toWindow(p);
    for (int i = 0; i < 4 && m->toPicture(w).x() < p.x(); ++i)
        w.rx() += 1;
    for (int i = 0; i < 4 && m->toPicture(w).y() < p.y(); ++i)
        w.ry() += 1;
    return w;
}

// A left-button drag between two picture points, with moves on the way.
void drag(KCreateModel *m, const QPoint &from, const QPoint &to, int steps = 8)
{
    const QPoint a = over(m, from), b = over(m, to);
    send(m, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= steps; ++i)
        send(m, QEvent::MouseMove, a + (b - a) * i / steps, Qt::NoButton, Qt::LeftButton);
    send(m, QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
}

void useTool(KCreateModel *m, int tool)
{
    m->findChild<QTabBar *>(QStringLiteral("toolTabs"))->setCurrentIndex(tool);
}

void wheel(KCreateModel *m, const QPoint &at, int delta)
{
    QWheelEvent e(QPointF(at), QPointF(m->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(m, &e);
}

QList<QPoint> sorted(const QPolygon &p)
{
    QList<QPoint> l(p.begin(), p.end());
    std::sort(l.begin(), l.end(), [](const QPoint &a, const QPoint &b) { return a.x() != b.x() ? a.x() < b.x() : a.y() < b.y(); });
    return l;
}

const QRect kBlock(150, 100, 60, 40); // the mark: columns 150 .. 209, rows 100 .. 139

} // namespace

class TestCreateModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir::setCurrent(m_dir.path()));
        KContourView::instance()->openStore();
        QVERIFY(KContourView::instance()->isStoreOpen());
        KMessageService::setScripted({});
    }
    void cleanupTestCase()
    {
        KVisionPrompts::setTextProvider({});
        KMessageService::stopScripted();
    }
    void init() { KMessageService::setScripted({}); }

    // Every picture depth the camera or a file gives becomes the same gray picture.
    void opensOnEveryDepth_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("gray") << int(QImage::Format_Grayscale8);
        QTest::newRow("rgb 24") << int(QImage::Format_RGB888);
        QTest::newRow("rgb 32") << int(QImage::Format_RGB32);
        QTest::newRow("argb 32") << int(QImage::Format_ARGB32);
        QTest::newRow("palette") << int(QImage::Format_Indexed8);
        QTest::newRow("one bit") << int(QImage::Format_Mono);
    }
    void opensOnEveryDepth()
    {
        QFETCH(int, format);
        KCreateModel m(picture({kBlock}, QImage::Format(format)));
        QCOMPARE(m.windowTitle(), QStringLiteral("创建模型"));
        QCOMPARE(m.size(), QSize(800, 600));
        // The picture fills the window below the button row.
        QCOMPARE(m.scale(), std::min(800.0 / 400, (600.0 - 35) / 300));
        drag(&m, QPoint(130, 80), QPoint(230, 160));
        QVERIFY(!m.contourPoints().isEmpty());
        const QRect box = m.contourPoints().boundingRect();
        QVERIFY2(std::abs(box.left() - kBlock.left()) <= 1 && std::abs(box.right() - kBlock.right()) <= 1
                     && std::abs(box.top() - kBlock.top()) <= 1 && std::abs(box.bottom() - kBlock.bottom()) <= 1,
                 qPrintable(QStringLiteral("%1 %2 %3 %4").arg(box.left()).arg(box.top()).arg(box.right()).arg(box.bottom())));
        QCOMPARE(m.recognitionPoint(), box.center());
    }

    // The range: dragged either way it is normalised; 10 pixels or less in
    // either direction, or a picture without pixels, extracts nothing and
    // clears what was there; pixels next to the range's border are dropped.
    void range_data()
    {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<QRect>("range");
        QTest::addColumn<bool>("found");
        QTest::newRow("dragged up and left") << QPoint(230, 160) << QPoint(130, 80) << QRect(QPoint(130, 80), QPoint(230, 160)) << true;
        QTest::newRow("10 wide, 50 high") << QPoint(170, 90) << QPoint(179, 139) << QRect(QPoint(170, 90), QPoint(179, 139)) << false;
        QTest::newRow("11 wide and high") << QPoint(145, 95) << QPoint(155, 105) << QRect(QPoint(145, 95), QPoint(155, 105)) << true;
        QTest::newRow("a click") << QPoint(170, 120) << QPoint(170, 120) << QRect(QPoint(170, 120), QPoint(170, 120)) << false;
        QTest::newRow("beyond the picture") << QPoint(-500, -500) << QPoint(9000, 9000) << QRect(QPoint(0, 0), QPoint(400, 300)) << true;
    }
    void range()
    {
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(QRect, range);
        QFETCH(bool, found);
        KCreateModel m(picture({kBlock}));
        drag(&m, QPoint(130, 80), QPoint(230, 160));
        QVERIFY(!m.contourPoints().isEmpty());
        // Points outside the picture are held to it by the window's mapping.
        const QPoint a = over(&m, from), b = over(&m, to);
        send(&m, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
        send(&m, QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton);
        send(&m, QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
        QVERIFY2(std::abs(m.range().left() - range.left()) <= 1 && std::abs(m.range().right() - range.right()) <= 1
                     && std::abs(m.range().top() - range.top()) <= 1 && std::abs(m.range().bottom() - range.bottom()) <= 1,
                 qPrintable(QStringLiteral("%1 %2 %3 %4").arg(m.range().left()).arg(m.range().top()).arg(m.range().right()).arg(m.range().bottom())));
        QCOMPARE(!m.contourPoints().isEmpty(), found);
        QVERIFY(m.erasedPoints().isEmpty());
        for (const QPoint &p : m.contourPoints()) {
            QVERIFY(p.x() > m.range().left() + 1 && p.x() < m.range().right() - 1);
            QVERIFY(p.y() > m.range().top() + 1 && p.y() < m.range().bottom() - 1);
        }
    }

    void nothingToTake_data()
    {
        QTest::addColumn<QImage>("pic");
        QTest::newRow("no picture") << QImage();
        QTest::newRow("plain black") << picture({});
        QTest::newRow("one pixel") << QImage(1, 1, QImage::Format_Grayscale8);
    }
    void nothingToTake()
    {
        QFETCH(QImage, pic);
        KCreateModel m(pic);
        QCOMPARE(m.scale() > 0, true);
        drag(&m, QPoint(0, 0), QPoint(300, 200));
        QVERIFY(m.contourPoints().isEmpty());
        m.repaint(); // paints without a picture or points
        // Saving without contour is refused with the box, nothing stored.
        const QStringList before = KContourView::instance()->contourNames();
        m.save();
        QCOMPARE(KMessageService::asked().size(), 1);
        QCOMPARE(KMessageService::asked().first().text, QStringLiteral("没有轮廓 "));
        QCOMPARE(KMessageService::asked().first().buttons, int(KMessageService::Yes));
        QCOMPARE(KContourView::instance()->contourNames(), before);
    }

    // The brush takes contour points within 15 window pixels, restores them
    // the same way, and each stroke puts the recognition point back at the
    // centre of what is left; the point tool places it by hand.
    void brushAndPoint()
    {
        KCreateModel m(picture({kBlock}));
        drag(&m, QPoint(130, 80), QPoint(230, 160));
        const QPolygon all = m.contourPoints();
        const QPoint centre = m.recognitionPoint();
        useTool(&m, KCreateModel::Erase);
        QCOMPARE(m.tool(), 1);
        // A stroke along the right edge of the mark.
        drag(&m, QPoint(209, 100), QPoint(209, 139));
        const double reach = 15 / m.scale();
        for (const QPoint &p : m.erasedPoints())
            QVERIFY(std::abs(p.x() - 209) < reach + 1);
        QVERIFY(!m.erasedPoints().isEmpty());
        QCOMPARE(m.erasedPoints().size() + m.contourPoints().size(), all.size());
        QCOMPARE(m.recognitionPoint(), m.contourPoints().boundingRect().center());
        QVERIFY(m.recognitionPoint() != centre);
        useTool(&m, KCreateModel::SetPoint);
        send(&m, QEvent::MouseButtonPress, over(&m, QPoint(20, 30)), Qt::LeftButton, Qt::LeftButton);
        send(&m, QEvent::MouseButtonRelease, over(&m, QPoint(20, 30)), Qt::LeftButton, Qt::NoButton);
        QCOMPARE(m.recognitionPoint(), QPoint(20, 30));
        useTool(&m, KCreateModel::Restore);
        drag(&m, QPoint(209, 100), QPoint(209, 139));
        QVERIFY(m.erasedPoints().isEmpty());
        QCOMPARE(sorted(m.contourPoints()), sorted(all));
        QCOMPARE(m.recognitionPoint(), centre);
        // Erasing everything leaves nothing to save.
        useTool(&m, KCreateModel::Erase);
        for (int row = 80; row <= 160; row += 5)
            drag(&m, QPoint(130, row), QPoint(230, row), 40);
        QVERIFY(m.contourPoints().isEmpty());
        m.save();
        QCOMPARE(KMessageService::asked().size(), 1);
        QCOMPARE(KMessageService::asked().first().text, QStringLiteral("没有轮廓 "));
        // Moves without a held button change nothing.
        useTool(&m, KCreateModel::Restore);
        send(&m, QEvent::MouseMove, over(&m, QPoint(170, 120)), Qt::NoButton, Qt::NoButton);
        QVERIFY(m.contourPoints().isEmpty());
    }

    // Wheel steps hold the scale to 0.1 .. 100 and keep the picture point
    // under the pointer; a right click pans that point to the window centre.
    void zoomAndPan()
    {
        KCreateModel m(picture({kBlock}));
        const QPoint at(400, 300);
        const QPoint under = m.toPicture(at);
        for (int i = 0; i < 60; ++i)
            wheel(&m, at, 120);
        QCOMPARE(m.scale(), 100.0);
        QVERIFY2((m.toPicture(at) - under).manhattanLength() <= 1,
                 qPrintable(QStringLiteral("%1 %2 -> %3 %4").arg(under.x()).arg(under.y()).arg(m.toPicture(at).x()).arg(m.toPicture(at).y())));
        for (int i = 0; i < 120; ++i)
            wheel(&m, at, -120);
        QCOMPARE(m.scale(), 0.1);
        // Within a window pixel, here 10 picture pixels.
        QVERIFY((m.toPicture(at) - under).manhattanLength() <= 2 * 11);
        const QPoint origin = m.origin();
        send(&m, QEvent::MouseButtonPress, QPoint(400, 300), Qt::RightButton, Qt::RightButton);
        QCOMPARE(m.origin(), origin);
        send(&m, QEvent::MouseButtonPress, QPoint(100, 50), Qt::RightButton, Qt::RightButton);
        QCOMPARE(m.origin(), origin + QPoint(300, 250));
        m.repaint();
    }

    // Saving: the store asks for the name; a cancelled or refused name, or
    // an overwrite the operator declines, stores nothing and the window
    // stays open with its points; a stored model starts at (0, 0) with its
    // recognition point last, and closing then asks nothing.
    void save_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("box"); // the text of the first box asked, if any
        QTest::newRow("cancelled") << QString() << QList<int>() << false << QString();
        QTest::newRow("a path") << "../models/evil" << QList<int>() << false << QStringLiteral("模型名称无效：../models/evil");
        QTest::newRow("too long") << QString(51, QLatin1Char('m')) << QList<int>() << false
                                  << QStringLiteral("模型名称无效：") + QString(51, QLatin1Char('m'));
        QTest::newRow("control character") << QStringLiteral("a\nb") << QList<int>() << false << QStringLiteral("模型名称无效：a\nb");
        QTest::newRow("new name") << "block" << QList<int>() << true << QString();
        QTest::newRow("apostrophe") << "O'Neil" << QList<int>() << true << QString();
        QTest::newRow("overwrite declined") << "taken" << QList<int> {int(KMessageService::Cancel)} << false
                                            << QStringLiteral("将覆盖已经存在该名字的模型哦 ");
        QTest::newRow("overwrite confirmed") << "taken" << QList<int> {int(KMessageService::Ok)} << true
                                             << QStringLiteral("将覆盖已经存在该名字的模型哦 ");
    }
    void save()
    {
        QFETCH(QString, name);
        QFETCH(QList<int>, answers);
        QFETCH(bool, stored);
        QFETCH(QString, box);
        KContourView *store = KContourView::instance();
        QVERIFY(store->storeModel(QStringLiteral("taken"), QPolygon(QVector<QPoint> {QPoint(1, 1)})));
        const QPolygon before = store->loadModel(name);
        QString proposed, label;
        KVisionPrompts::setTextProvider([&](const QString &l, const QString &p) -> QString {
            label = l;
            proposed = p;
            return name;
        });
        KMessageService::setScripted(answers);
        KCreateModel m(picture({kBlock}));
        m.show();
        drag(&m, QPoint(130, 80), QPoint(230, 160));
        useTool(&m, KCreateModel::SetPoint);
        send(&m, QEvent::MouseButtonPress, over(&m, QPoint(160, 110)), Qt::LeftButton, Qt::LeftButton);
        send(&m, QEvent::MouseButtonRelease, over(&m, QPoint(160, 110)), Qt::LeftButton, Qt::NoButton);
        const QPolygon model = m.modelPoints();
        QTest::mouseClick(m.findChild<QPushButton *>(QStringLiteral("saveButton")), Qt::LeftButton);
        KVisionPrompts::setTextProvider({});
        QCOMPARE(label, QStringLiteral("模型名称"));
        QCOMPARE(proposed, QStringLiteral("custom"));
        const QList<KMessageService::Request> asked = KMessageService::asked();
        QCOMPARE(asked.isEmpty() ? QString() : asked.first().text, box);
        if (stored) {
            QCOMPARE(store->loadModel(name), model);
            QCOMPARE(store->contourNames().count(name), 1);
            QCOMPARE(store->contourNames().last(), name);
            QVERIFY(!m.isVisible());
            QVERIFY(m.contourPoints().isEmpty());
        } else {
            QCOMPARE(store->loadModel(name), before);
            QVERIFY(m.isVisible());
            QVERIFY(!m.contourPoints().isEmpty());
            // Closing with points asks first; "No" keeps the window.
            KMessageService::setScripted({int(KMessageService::No), int(KMessageService::Yes)});
            m.close();
            QVERIFY(m.isVisible());
            m.close();
            QVERIFY(!m.isVisible());
            QCOMPARE(KMessageService::asked().size(), 2);
            QCOMPARE(KMessageService::asked().first().text, QStringLiteral("确定放弃创建吗 "));
            QCOMPARE(KMessageService::asked().first().defaultButton, int(KMessageService::No));
        }
    }

    // The stored form: moved to start at (0, 0), the recognition point last.
    void modelStartsAtTheOrigin()
    {
        KCreateModel m(picture({QRect(50, 30, 21, 21)}));
        drag(&m, QPoint(40, 20), QPoint(90, 70));
        useTool(&m, KCreateModel::SetPoint);
        send(&m, QEvent::MouseButtonPress, over(&m, QPoint(60, 40)), Qt::LeftButton, Qt::LeftButton);
        send(&m, QEvent::MouseButtonRelease, over(&m, QPoint(60, 40)), Qt::LeftButton, Qt::NoButton);
        const QRect box = m.contourPoints().boundingRect();
        const QPolygon model = m.modelPoints();
        QCOMPARE(model.size(), m.contourPoints().size() + 1);
        QCOMPARE(model.boundingRect().topLeft(), QPoint(0, 0));
        QCOMPARE(model.last(), QPoint(60, 40) - box.topLeft());
    }

    // The preview draws the current model in green with a red cross at its
    // recognition point, and every paint tells the recogniser to reload.
    void preview()
    {
        KContourView *store = KContourView::instance();
        QPolygon square;
        for (int i = 0; i <= 40; ++i)
            square << QPoint(i, 0) << QPoint(i, 40) << QPoint(0, i) << QPoint(40, i);
        square << QPoint(20, 20);
        QVERIFY(store->storeModel(QStringLiteral("preview"), square));
        store->setSize(QSizeF(150, 150));
        for (const QString &name : {QStringLiteral("preview"), QStringLiteral("not stored")}) {
            store->setCurrentName(name);
            store->setModelUpdated(false);
            QImage img(150, 150, QImage::Format_RGB32);
            img.fill(Qt::black);
            QPainter p(&img);
            store->paint(&p);
            p.end();
            QVERIFY(store->modelUpdated());
            int green = 0, red = 0;
            for (int y = 0; y < 150; ++y)
                for (int x = 0; x < 150; ++x) {
                    green += img.pixelColor(x, y) == QColor(Qt::green);
                    red += img.pixelColor(x, y) == QColor(Qt::red);
                }
            QCOMPARE(green > 50, name == QLatin1String("preview"));
            QCOMPARE(red > 10, name == QLatin1String("preview"));
            // Drawn centred: the recognition point (20, 20) of the 41 x 41
            // model lands at 20 * k + (150 - 41 * k) / 2 with k = 0.8 * 150 / 41.
            const double k = 0.8 * 150 / 41;
            const QPoint cross(int(20 * k + (150 - 41 * k) / 2), int(20 * k + (150 - 41 * k) / 2));
            if (name == QLatin1String("preview"))
                QVERIFY(img.pixelColor(cross) == QColor(Qt::red) || img.pixelColor(cross + QPoint(1, 1)) == QColor(Qt::red));
        }
        store->setCurrentName(QString());
    }

private:
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestCreateModel)
#include "test_createmodel.moc"
