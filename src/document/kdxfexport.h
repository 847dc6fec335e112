#pragma once

// DXF export of a document through the dxflib writer: the complete file
// (header, tables, blocks, entities, objects; AC1015) and the bare ENTITIES
// file written beside a job file. Both go to a scratch file in the target's
// folder first; only a file that was written whole (it ends with the EOF
// group) replaces the target, so a failed export keeps the old file.

#include <QString>

class KDocument;

enum class KDxfExportResult {
    Written,
    OpenFailed,  // the target cannot be written (read-only file, missing folder)
    WriteFailed, // writing or replacing failed; the old file is kept
};

// The complete DXF file of the document's cut entities (layers 1..63).
KDxfExportResult exportDxfFileResult(const QString &fileName, KDocument *document);
// False when the name is empty, the document is missing or the file could not be written.
bool exportDxfFile(const QString &fileName, KDocument *document);
// The ENTITIES-only file (layer names and colours are the layer indices).
KDxfExportResult exportDxfEntities(const QString &fileName, KDocument *document);
