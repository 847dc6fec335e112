#pragma once

// Process-wide hooks of the job file (".vxc": one JSON object stored as one
// CBOR map; see KDocument::readJobFile and KDocument::writeJobFile).
//
// The settings record under "extends" reaches the settings only through the
// two hooks: the open and save routings install jobExtendsFromJson (bound to
// the open's silent flag) and jobExtendsToJson around one read or write and
// put the defaults back afterwards (KJobExtendsScope does both). The defaults
// ignore the record, and write an empty one.
//
// Progress of a read or write goes through three reporter functions that the
// program connects to its main drawing view; by default they do nothing.

#include <QJsonObject>

#include <functional>

class KDocument;

using KJobExtendsReadHook = std::function<void(const QJsonObject &)>;
using KJobExtendsWriteHook = std::function<QJsonObject()>;
// Called with the document after a job file has been read into it (the
// program refreshes its mark list from the marks' stored measurements).
using KJobOpenedHook = std::function<void(KDocument *)>;

// The hooks themselves; assigning an empty function puts back the default.
KJobExtendsReadHook &jobExtendsReadHook();
KJobExtendsWriteHook &jobExtendsWriteHook();
// Empty by default.
KJobOpenedHook &jobOpenedHook();

// Installs jobExtendsFromJson(silent, ·) and jobExtendsToJson for its
// lifetime, then the defaults again.
class KJobExtendsScope
{
public:
    explicit KJobExtendsScope(bool silent);
    ~KJobExtendsScope();
    KJobExtendsScope(const KJobExtendsScope &) = delete;
    KJobExtendsScope &operator=(const KJobExtendsScope &) = delete;
};

struct KJobProgressReporter
{
    std::function<void(double total)> start;
    std::function<void(double value)> update;
    std::function<void()> end;
};

// The reporter used by every job read and write; empty members do nothing.
KJobProgressReporter &jobProgressReporter();

// The reporter's members that are set, called for any long document
// operation (job files, DXF import and export).
void reportProgressStart(double total);
void reportProgressUpdate(double value);
void reportProgressEnd();
