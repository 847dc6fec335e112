// TEXT and MTEXT of the DXF import: the style table and the MTEXT chunk
// buffer. Turning a text into outlines (the text record and its renderer)
// plugs in at addTextOutlines(); until then texts add nothing to the drawing.

#include "kdxfimport.h"

void KDxfImport::addTextStyle(const DL_StyleData &data)
{
    textStyles.insert(QString::fromUtf8(data.name.c_str()), data);
}

void KDxfImport::addMTextChunk(const std::string &text)
{
    mtextBuffer += decoder()->toUnicode(text.data(), int(text.size())).toUtf8();
}

void KDxfImport::addMText(const DL_MTextData &data)
{
    ++m_recognised;
    mtextBuffer += decoder()->toUnicode(data.text.data(), int(data.text.size())).toUtf8();
    mtextBuffer.replace("^ ", "^");
    mtextBuffer.clear();
}

void KDxfImport::addText(const DL_TextData &data)
{
    ++m_recognised;
    Q_UNUSED(data)
}

void KDxfImport::addTextOutlines(const KEntityList &outlines)
{
    for (const KEntityHandle &outline : outlines)
        addItem(outline);
}
