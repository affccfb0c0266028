#pragma once

#include <QFile>
#include <QString>

// A file of fixed-size records with a record position. Errors throw PinletError with the
// run-time's texts ("File not found", "File access denied", "Disk full", "I/O error %d").
// The file is closed by close() or on destruction, so every path closes it.
class RecordFile {
public:
    RecordFile(QString path, int recordSize);
    ~RecordFile();
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    // Makes an empty file, replacing any file of that name; the file is then closed.
    static void create(const QString& path);

    void open(); // existing file, read and write, position 0
    bool atEnd() const;
    void readNext(char* record);
    // Reads up to maxCount records from the position in one go; returns how many were read.
    qint64 readNextBlock(char* records, qint64 maxCount);
    void seek(qint64 k);
    void write(const char* record);
    qint64 size() const; // whole records only
    // The unit in which the system copies a write into a file: a process killed during a write
    // may leave the pages before a boundary written and those after it not.
    static qint64 pageSize();
    qint64 position() const { return m_pos; }
    void close();

private:
    [[noreturn]] void fail() const;

    QFile m_file;
    int m_recordSize;
    qint64 m_pos = 0;
    qint64 m_size = 0; // whole records, kept while open: no system call per record
};
