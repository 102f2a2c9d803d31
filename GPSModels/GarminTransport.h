#pragma once
// The transfer layer between the Garmin model and a unit: one text block per
// transfer, fields of Latin-1 text each ended by a NUL byte.
//
// An address is a serial port number, -1, or a drive code from
// grm_find_drive(). A read returns the block with its length in *length
// (null when nothing could be read) and the block stays the transport's
// until grm_free(); a write returns non-zero when the unit took the block.

#include <QString>
#include <QtGlobal>

#include <functional>

#include "GPSModels/GPSRecords.h"

class GarminTransport {
public:
    virtual ~GarminTransport();
    // The drive code of a unit, 0 when none was found.
    virtual signed char grm_find_drive() = 0;
    virtual const char* grm_read_tr3(int address, qsizetype* length) = 0;
    virtual const char* grm_read_rte(int address, qsizetype* length) = 0;
    virtual const char* grm_read_wp(int address, qsizetype* length) = 0;
    virtual int grm_write_tr(int address, const char* block, qsizetype length) = 0;
    virtual int grm_write_rte(int address, const char* block, qsizetype length) = 0;
    virtual int grm_write_wp(int address, const char* block, qsizetype length) = 0;
    virtual void grm_free(const char* block) = 0;
    // Why the last read or write that reached a unit failed; empty when it
    // found none.
    virtual QString problem() const { return QString(); }
    // Whether a serial port number reaches a unit at all.
    virtual bool reachesSerialUnits() const { return true; }
    // The most characters a track name may have on the unit; 0 for none.
    virtual int nameLimit() const { return 13; }
    // Told how far a long read is (done of total); false cancels it, the
    // read then fails with problem() saying so.
    std::function<bool(qint64 done, qint64 total)> progress;
    // The unit's tracks straight as records, each handed to `take` once its
    // file is read, instead of one text block of them all: 1 read, 0 no
    // unit at the address or a failure (problem() says which), -1 when the
    // transport has no such read.
    virtual int readTracks(int /*address*/, const GPSTrackSink& /*take*/) { return -1; }
    // Whether the transport counts what a unit holds (countRecords).
    virtual bool countsRecords() const { return false; }
    // How many tracks (kind 0), routes (1) or waypoints (2) the unit at the
    // address holds, as the reads hand them over; -1 when no unit answers
    // there or its files fail (problem() says which).
    virtual int countRecords(int /*address*/, int /*kind*/) { return -1; }
};

// A transport that never finds a unit (serial units are not reached).
class NoGarminTransport : public GarminTransport {
public:
    signed char grm_find_drive() override { return 0; }
    const char* grm_read_tr3(int, qsizetype*) override { return nullptr; }
    const char* grm_read_rte(int, qsizetype*) override { return nullptr; }
    const char* grm_read_wp(int, qsizetype*) override { return nullptr; }
    int grm_write_tr(int, const char*, qsizetype) override { return 0; }
    int grm_write_rte(int, const char*, qsizetype) override { return 0; }
    int grm_write_wp(int, const char*, qsizetype) override { return 0; }
    void grm_free(const char*) override {}
};
