#pragma once
#include <QString>
#include <exception>
#include <string>

// A run-time failure: number, description and source, as the error logs record them.
// "Errors reach the caller" means an RtError (or another std::exception) is thrown on.
class RtError : public std::exception {
public:
    // Run-time error numbers the program relies on.
    enum : long {
        InvalidCall = 5,
        Overflow = 6,
        OutOfMemory = 7,
        SubscriptOutOfRange = 9,
        DivisionByZero = 11,
        TypeMismatch = 13,
        FileNotFound = 53,
        FileAlreadyOpen = 55,
        DiskFull = 61,
        PathFileAccess = 75,
        PathNotFound = 76,
        ObjectNotSet = 91, // an object variable used before it holds an object
        ProviderError = -2147467259, // generic data-provider failure (0x80004005)
    };

    // `nativeError`: the database engine's own result code for a failure it reported, else 0.
    RtError(long number, QString description, QString source = {}, int nativeError = 0)
        : m_number(number), m_description(std::move(description)), m_source(std::move(source)),
          m_what(m_description.toStdString()), m_nativeError(nativeError) {}

    long number() const { return m_number; }
    const QString& description() const { return m_description; }
    const QString& source() const { return m_source; }
    int nativeError() const { return m_nativeError; }
    const char* what() const noexcept override { return m_what.c_str(); }

    // The standard description of a run-time error number.
    static QString standardText(long number);
    static RtError standard(long number, QString source = {}) { return RtError(number, standardText(number), std::move(source)); }

private:
    long m_number;
    QString m_description;
    QString m_source;
    std::string m_what;
    int m_nativeError;
};

// Turns any exception caught at a trap into the failure to log.
RtError toRtError(const std::exception& e);
