#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class QCommandLineParser;

// One command of the tool: its name, how it is called, its options and what
// it does. main() picks the command by its first argument and gives it a
// parser of its own, so each command has its own --help.
struct CliCommand
{
    QString name;
    QString synopsis;    // the arguments after the name, for usage lines
    QString summary;     // one line in the tool's help
    QString description; // more for the command's help; may be empty
    struct Positional
    {
        QString name;
        QString help;
    };
    QVector<Positional> positionals; // in order
    QStringList repeatable;          // options that may be given more than once
    std::function<void(QCommandLineParser &)> addOptions;
    std::function<int(const QCommandLineParser &)> run;
};

CliCommand portsCli();
CliCommand readCli();
CliCommand writeCli();
CliCommand setPasswordCli();
CliCommand clearPasswordCli();
CliCommand produceCli();
CliCommand ledgerCli();
CliCommand encodeCli();
CliCommand decodeCli();

const QVector<CliCommand> &cliCommands();

// One or two command lines that show a command at work, for its help and the
// man page; each is followed by a comment after "#".
QStringList commandExamples(const QString &command);

// Runs the tool on its arguments (program name first); returns the exit status.
int runCli(const QStringList &arguments);
