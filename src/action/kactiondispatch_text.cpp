// The text commands: the single selected text read into the text tool's
// settings, and those settings written back into it as a new text that takes
// the old one's place (one undo step).

#include "kactiondispatch.h"

#include "document/kdocument.h"
#include "entity/kentitycomposite.h"
#include "settings/kusersetting.h"
#include "view/kdrawingview.h"
#include "view/kundocommand.h"

#include <QtDebug>

#include <cmath>

namespace {

// The single selected text, when the view counts one selected entity and the
// document's selection is exactly that text.
QSharedPointer<KEntityText> singleSelectedText(KDocument *doc)
{
    if (!doc || KDrawingView::instance()->selectedCount() != 1)
        return {};
    const KEntityList selected = doc->selectedEntities();
    if (selected.size() != 1 || selected.first()->type() != TEXT)
        return {};
    return selected.first().staticCast<KEntityText>();
}

} // namespace

void KActionDispatch::getCurrentTextInfo()
{
    const QSharedPointer<KEntityText> text = singleSelectedText(document());
    if (!text)
        return;
    // The setters signal only when a value changes.
    KUserSetting *s = KUserSetting::instance();
    s->setCurrentTextString(text->text());
    s->setCurrentTextFont(text->fontName());
    s->setCurrentTextHeight(text->charHeight());
    s->setCurrentTextWidthScale(text->charWidthScale());
}

void KActionDispatch::setCurrentTextInfo(QString text, QString fontName, double charHeight, double charWidthScale)
{
    const QSharedPointer<KEntityText> old = singleSelectedText(document());
    if (!old || editRefused("setCurrentTextInfo"))
        return;
    if (text.isEmpty())
        text = tr("文字");
    // Sizes that are not finite positive numbers, or so large that the text
    // would have no outlines, are ignored like an empty font name.
    if (!(charHeight > 0.0) || !(charWidthScale > 0.0) || fontName.isEmpty()
        || !(charHeight <= KEntityText::maxCharHeight) || !(charWidthScale <= KEntityText::maxCharHeight)
        || text.size() > KEntityText::maxTextLength) {
        qInfo("setCurrentTextInfo: text, font or size refused (height %g, width scale %g)", charHeight,
              charWidthScale);
        return;
    }
    if (text == old->text() && fontName == old->fontName() && charHeight == old->charHeight()
        && charWidthScale == old->charWidthScale())
        return;
    const QSharedPointer<KEntityText> made = QSharedPointer<KEntityText>::create(
        text, fontName, old->alignment(), old->x(), old->y(), charHeight, charWidthScale, 0.1 * charHeight);
    // The new text takes the old one's place: its layer, cut flag, craft and
    // cut order number, and its fill settings.
    old->copyPropertiesTo(made);
    made->setLayer(old->layer(), true);
    const QList<KHatchParam> params = old->hatchParams();
    for (int i = 0; i < params.size(); ++i)
        made->setHatchParam(i, params.at(i));
    made->hatchEnableContour = old->hatchEnableContour;
    made->hatchContourFirst = old->hatchContourFirst;
    made->updateFill();
    made->setState(KEntity::SelectedState, true);
    for (double v : {made->minX, made->minY, made->maxX, made->maxY})
        if (!(std::fabs(v) <= 1e9)) {
            qWarning("setCurrentTextInfo: the text would reach outside the drawing range; refused");
            return;
        }
    pushOnOwnDocument(new KModifyEntityCommand({old}, {made}, QStringLiteral("setCurrentTextInfo")));
}
