/*
 * Writes a document's ordered entities as DXF text through dxflib, in a full form and a bare
 * entities-only form. The entry points take the entity list and pass a body callback to one shared
 * routine, which owns the scratch file, the writer and the final replacement of the target. Both
 * bodies go through the same entity loop, and a single flag decides how layers and colours are
 * numbered. Each body must finish with the EOF group, because the shared routine reads the scratch
 * file back and rejects it without that ending.
 */
#include "kdxfexport.h"

#include "kdocument.h"
#include "kjobfile.h"

#include "entity/kentitycomposite.h"

#include "log/kstatictables.h"
#include "settings/ksavefile.h"
#include "settings/kusersetting.h"

#include <dxflib/dl_dxf.h>
#include <dxflib/dl_writer_ascii.h>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cmath>
#include <functional>
#include <memory>

namespace {

constexpr double kDegreesPerRadian = 180.0 / 3.14159265358979323846;

// The full form shifts layer numbers by one, so layer 0 goes to DXF layer "1", matching the names
// its layer table declares, and colour 256 defers to that layer. The bare form has no layer table
// to defer to, so layer 3 is written as name "3" with colour 3.
DL_Attributes attributesFor(const KEntityHandle &entity, bool complete)
{
    const int layer = entity->layer();
    if (complete)
        return DL_Attributes(std::to_string(layer + 1), 256, -1, -1, "BYLAYER");
    return DL_Attributes(std::to_string(layer), layer, -1, 0, "BYLAYER");
}

// One NaN or infinity among the parameters drops the whole entity, since DXF has no number text
// for them.
bool finite(const QList<double> &values)
{
    for (double v : values) {
        if (!std::isfinite(v))
            return false;
    }
    return true;
}

void writePolylinePoints(DL_Dxf &dxf, DL_WriterA &dw, const QVector<QPointF> &points, const DL_Attributes &attributes)
{
    // The vertex count goes out ahead of the vertices, so it must equal the number of writeVertex
    // calls that follow.
    dxf.writePolyline(dw, DL_PolylineData(points.size(), 0, 0, 0), attributes);
    for (const QPointF &p : points)
        dxf.writeVertex(dw, DL_VertexData(p.x(), p.y(), 0.0, 0.0));
    dxf.writePolylineEnd(dw);
}

// One entity in its DXF form; kinds without one are skipped.
void writeEntity(DL_Dxf &dxf, DL_WriterA &dw, const KEntityHandle &entity, bool complete)
{
    const DL_Attributes attributes = attributesFor(entity, complete);
    // The meaning of each position depends on the entity type, so every case checks the length
    // before indexing.
    const QList<double> p = entity->params();
    if (!finite(p))
        return;
    switch (entity->type()) {
    case POINT:
        if (p.size() >= 2)
            dxf.writePoint(dw, DL_PointData(p[0], p[1], 0.0), attributes);
        break;
    case LINE:
        if (p.size() >= 4)
            dxf.writeLine(dw, DL_LineData(p[0], p[1], 0.0, p[2], p[3], 0.0), attributes);
        break;
    case POLYLINE: {
        // Parameters come in triples of x, y and bulge; 7 values give 2 vertices and the leftover
        // value is ignored.
        const int count = p.size() / 3;
        if (count < 1)
            break;
        dxf.writePolyline(dw, DL_PolylineData(count, 0, 0, 0), attributes);
        for (int i = 0; i < count; ++i)
            dxf.writeVertex(dw, DL_VertexData(p[3 * i], p[3 * i + 1], 0.0, p[3 * i + 2]));
        dxf.writePolylineEnd(dw);
        break;
    }
    case SPLINE: {
        // Splines leave as straight segments within this tolerance; the floor of 0.001 keeps a
        // zero or negative setting from asking for endless subdivision.
        const double tolerance = std::max(KUserSetting::instance()->splineToPolylineTol(), 0.001);
        const QVector<QPointF> points = entity->toPoints(tolerance);
        if (points.size() >= 2)
            writePolylinePoints(dxf, dw, points, attributes);
        break;
    }
    case ARC: {
        if (p.size() < 5)
            break;
        // DXF arcs are in degrees and run counter-clockwise from start to end. A clockwise arc
        // from pi/2 to 0 becomes 90 and 0, then 0 and 90 after the swap; unswapped it would be
        // read as the other 270 degrees.
        double a1 = p[3] * kDegreesPerRadian, a2 = p[4] * kDegreesPerRadian;
        if (a1 > a2)
            std::swap(a1, a2); // the counter-clockwise arc over the same points
        dxf.writeArc(dw, DL_ArcData(p[0], p[1], 0.0, p[2], a1, a2), attributes);
        break;
    }
    case CIRCLE:
        if (p.size() >= 3)
            dxf.writeCircle(dw, DL_CircleData(p[0], p[1], 0.0, p[2]), attributes);
        break;
    case ELLIPSE: {
        if (p.size() < 7)
            break;
        // Ellipse parameters stay in radians, as DXF expects, and are only put in ascending order
        // for the same reason as arc angles.
        double p1 = p[5], p2 = p[6];
        if (p1 > p2)
            std::swap(p1, p2);
        dxf.writeEllipse(dw, DL_EllipseData(p[0], p[1], 0.0, p[2], p[3], 0.0, p[4], p1, p2), attributes);
        break;
    }
    default:
        break;
    }
}

void writeEntities(DL_Dxf &dxf, DL_WriterA &dw, const KEntityList &drawn, bool complete)
{
    // Groups, texts, hatches and barcodes go out as the plain entities they
    // stand for; a group cut as one contour is written as its members too, so
    // that nothing of the drawing is missing from the file.
    const KEntityList entities = flattenEntitys(drawn, true, false);
    // Progress counts flattened entities, including those writeEntity skips.
    reportProgressStart(entities.size());
    for (int i = 0; i < entities.size(); ++i) {
        writeEntity(dxf, dw, entities[i], complete);
        reportProgressUpdate(i);
    }
    reportProgressEnd();
}

// The order of calls is the order of the file: header, tables, blocks, entities, objects, EOF. The
// count given to each table has to agree with the entries written after it.
void writeCompleteFile(DL_Dxf &dxf, DL_WriterA &dw, const KEntityList &entities)
{
    dw.comment("version 1.0.0.0");
    dw.sectionHeader();
    dw.dxfString(9, "$ACADVER");
    dw.dxfString(1, "AC1015");
    dw.dxfString(9, "$HANDSEED");
    dw.dxfHex(5, 0xFFFF);
    dw.sectionEnd();

    dw.sectionTables();
    dxf.writeVPort(dw);

    dw.tableLinetypes(3);
    dxf.writeLinetype(dw, DL_LinetypeData("ByLayer", "ByLayer", 0, 0, 0.0));
    dxf.writeLinetype(dw, DL_LinetypeData("ByBlock", "ByBlock", 0, 0, 0.0));
    dxf.writeLinetype(dw, DL_LinetypeData("Continuous", "Solid line", 0, 0, 0.0));
    dw.tableEnd();

    const QList<QColor> &colours = VxStatic::layerColors;
    // One more than the colours, for DXF layer "0", which is declared but receives no entity from
    // this form.
    dw.tableLayers(colours.size() + 1);
    dxf.writeLayer(dw, DL_LayerData("0", 0, false),
                   DL_Attributes("", KDocument::dxfColorIndex(Qt::white), 0xFFFFFF, 0, "Continuous"));
    for (int i = 0; i < colours.size(); ++i) {
        // A layer without a stored state counts as thawed and visible.
        const bool frozen = VxStatic::layerFrozen.value(i, false);
        const bool off = !VxStatic::layerVisible.value(i, true);
        // The colour is given twice, as a palette index and as packed 24-bit RGB: (255, 128, 0)
        // packs to 16711680 + 32768 + 0 = 16744448.
        const QColor c = colours[i];
        // dxflib writes an "off" layer with the negated colour number itself.
        dxf.writeLayer(dw, DL_LayerData(std::to_string(i + 1), frozen ? 1 : 0, off),
                       DL_Attributes("", KDocument::dxfColorIndex(c), c.red() * 65536 + c.green() * 256 + c.blue(), 0,
                                     "Continuous"));
    }
    dw.tableEnd();

    dw.tableStyle(1);
    DL_StyleData style("Standard", 0, 0.0, 1.0, 0.0, 0, 2.5, "txt", "");
    style.bold = false;
    style.italic = false;
    dxf.writeStyle(dw, style);
    dw.tableEnd();

    dxf.writeView(dw);
    dxf.writeUcs(dw);

    dw.tableAppid(1);
    dxf.writeAppid(dw, "ACAD");
    dw.tableEnd();

    dxf.writeDimStyle(dw, 2.5, 1.25, 0.625, 0.625, 2.5);
    dxf.writeBlockRecord(dw);
    // Closes the block record table, which writeBlockRecord leaves open so that further records
    // could be added.
    dw.tableEnd();
    dw.sectionEnd();

    dw.sectionBlocks();
    for (const char *name : {"*Model_Space", "*Paper_Space", "*Paper_Space0"}) {
        dxf.writeBlock(dw, DL_BlockData(name, 0, 0.0, 0.0, 0.0));
        dxf.writeEndBlock(dw, name);
    }
    dw.sectionEnd();

    dw.sectionEntities();
    writeEntities(dxf, dw, entities, true);
    dw.sectionEnd();

    dxf.writeObjects(dw, "DuZAR_OBJECTS");
    dxf.writeObjectsEnd(dw);
    dw.dxfEOF();
}

// Without header and tables, layers exist here only as names on the entities.
void writeEntitiesFile(DL_Dxf &dxf, DL_WriterA &dw, const KEntityList &entities)
{
    dw.sectionEntities();
    writeEntities(dxf, dw, entities, false);
    dw.sectionEnd();
    dw.dxfEOF();
}

// A file that dxflib finished ends with the EOF group.
bool isWholeDxf(const QByteArray &bytes)
{
    // The last 16 bytes are enough for the closing group, and trimming removes either style of
    // line break after it.
    const QByteArray end = bytes.right(16).trimmed();
    return !bytes.isEmpty() && end.endsWith("EOF");
}

// The target is not touched until the last step, so every earlier return leaves it as it was, and
// the scratch file is removed when its object goes out of scope.
KDxfExportResult writeThroughScratch(const QString &fileName,
                                     const std::function<void(DL_Dxf &, DL_WriterA &)> &body)
{
    const QFileInfo target(fileName);
    // A file marked read-only keeps its content, whoever runs the program.
    const QFileDevice::Permissions writeBits = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    if (target.exists() && (!target.isFile() || !target.isWritable() || !(target.permissions() & writeBits)))
        return KDxfExportResult::OpenFailed;
    if (!target.absoluteDir().exists())
        return KDxfExportResult::OpenFailed;

    // Creating the scratch file also shows whether the folder accepts new files.
    QTemporaryFile scratch(target.absoluteDir().filePath(QStringLiteral(".vxdxf-XXXXXX")));
    if (!scratch.open())
        return KDxfExportResult::OpenFailed;
    // Only the name is needed from here on; dxflib opens the file itself, and closing does not
    // delete it.
    scratch.close();

    DL_Dxf dxf;
    std::unique_ptr<DL_WriterA> dw(dxf.out(QFile::encodeName(scratch.fileName()).constData(), DL_Codes::AC1015));
    if (!dw)
        return KDxfExportResult::OpenFailed;
    try {
        body(dxf, *dw);
    } catch (const std::exception &e) {
        qWarning().noquote() << "DXF export failed:" << e.what();
        dw->close();
        return KDxfExportResult::WriteFailed;
    }
    // Closing flushes buffered output, so it must come before the file is read back.
    dw->close();
    dw.reset();

    QFile written(scratch.fileName());
    if (!written.open(QIODevice::ReadOnly))
        return KDxfExportResult::WriteFailed;
    const QByteArray bytes = written.readAll();
    written.close();
    // Stream writes do not throw by default, so a full disk shows up here as a missing ending
    // rather than in the catch above.
    if (!isWholeDxf(bytes))
        return KDxfExportResult::WriteFailed;
    QString error;
    if (!VxSaveFile::write(fileName, bytes, &error)) {
        qWarning().noquote() << "DXF export:" << error;
        return KDxfExportResult::WriteFailed;
    }
    return KDxfExportResult::Written;
}

} // namespace

KDxfExportResult exportDxfFileResult(const QString &fileName, KDocument *document)
{
    if (fileName.isEmpty() || !document)
        return KDxfExportResult::OpenFailed;
    const KEntityList entities = document->orderedEntities();
    // The callback runs before this call returns, so capturing the local list by reference holds.
    return writeThroughScratch(fileName, [&](DL_Dxf &dxf, DL_WriterA &dw) { writeCompleteFile(dxf, dw, entities); });
}

bool exportDxfFile(const QString &fileName, KDocument *document)
{
    // Both kinds of failure become false; callers that need the reason use exportDxfFileResult.
    return exportDxfFileResult(fileName, document) == KDxfExportResult::Written;
}

KDxfExportResult exportDxfEntities(const QString &fileName, KDocument *document)
{
    if (fileName.isEmpty() || !document)
        return KDxfExportResult::OpenFailed;
    const KEntityList entities = document->orderedEntities();
    return writeThroughScratch(fileName, [&](DL_Dxf &dxf, DL_WriterA &dw) { writeEntitiesFile(dxf, dw, entities); });
}
