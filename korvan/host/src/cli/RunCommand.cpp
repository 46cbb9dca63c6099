// korvan run: a session of an add-on in the host, from the terminal or a script.
#include <iostream>
#include <sstream>
#include <vector>

#include "cli/Commands.h"
#include "kvhost/session/RunOptions.h"
#include "kvhost/session/Session.h"
#include "kvhost/system/Console.h"
#include "kvhost/system/FileSystem.h"
#include "kvhost/system/Folders.h"
#include "kvhost/text/Words.h"
#include "kvplatform/IO.h"
#include "kvplatform/UiDriver.h"

namespace kvhost::cli {

namespace {

const char kRunHelpHint[] = "`korvan run --help` lists the options and the commands.";

// The script file at `path` as lines that end at a line feed, a carriage return before
// it dropped, as a script written on Windows reads there; false when it says why not.
bool ReadScript(const std::string& path, std::string* lines)
{
    // A folder would read as a script without a command: a session that does nothing.
    if (IsFolder(IO::PathFromUtf8(path))) {
        std::cerr << "korvan run: script '" << path << "': is a folder, not a script file\n";
        return false;
    }
    std::vector<uint8_t> text;
    std::string reason;
    if (!ReadWholeFile(path, &text, &reason)) {
        std::cerr << "korvan run: cannot read the script: " << reason << "\n";
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            *lines += char(text[i]);
    return true;
}

// Runs the session's commands from `commands` until they end or one ends the session:
// 0, or 1 when a script's command failed (`script` names it; empty: the terminal's). At
// a terminal (`prompt`) the user sees a prompt; otherwise each command is echoed.
int RunCommands(Session& session, std::istream& commands, bool prompt, const std::string& script)
{
    if (prompt)
        std::cout << "\nType a command and press Enter: help lists them, quit or Ctrl-D ends the session.\n"
                     "plan shows the plan's elements, select picks some, menu runs the add-on's command.\n";
    std::string line, error;
    for (int number = 1;; ++number) {
        // Everything a command printed is out before the next one is read, also when
        // the output goes to a file or a pipe that someone watches.
        if (prompt)
            std::cout << "korvan> ";
        std::cout << std::flush;
        if (!std::getline(commands, line))
            break;
        if (!prompt && !IsBlankOrComment(line))
            std::cout << "> " << line << "\n";
        const Session::Outcome outcome = session.Execute(line, &error);
        if (outcome == Session::Outcome::Quit)
            break;
        if (outcome == Session::Outcome::Failed) {
            if (!script.empty()) {
                std::cerr << "korvan run: " << script << ":" << number << ": " << error << "\n";
                return 1;
            }
            std::cout << "error: " << error << "\n";
        }
    }
    if (prompt)
        std::cout << "\n";
    return 0;
}

} // namespace

int RunCommand(int argc, char** argv)
{
    // The streams read the terminal themselves: the C library's stdin would remember
    // a Ctrl-D that cancelled a question and end the session at the next prompt.
    std::ios::sync_with_stdio(false);
    RunOptions options;
    std::string error;
    if (!ParseRunOptions(argc, argv, &options, &error)) {
        // The error stays in sight: the usage text is longer than a terminal.
        std::cerr << "korvan run: " << error << "\n" << kRunHelpHint << "\n";
        return 2;
    }
    if (options.help) {
        std::cout << RunUsage();
        return 0;
    }
    const bool fromScript = !options.script.empty();
    const bool scriptOnInput = options.script == "-";  // also where there is no /dev/stdin
    std::istringstream script;
    if (fromScript && !scriptOnInput) {
        std::string lines;
        if (!ReadScript(options.script, &lines))
            return 1;
        script.str(lines);
    }

    KV::ScriptedUiDriver scripted;
    KV::TerminalUiDriver terminal(std::cin, std::cout, !InputIsTerminal());
    Session session(std::cout, std::cerr);
    // A person at a terminal sees long work as a progress line; a script's run, and
    // output that goes to a file or a pipe, are logs and get every event.
    if (!fromScript && !options.trace && OutputIsTerminal())
        session.ShowProgress();
    if (!session.Start(options, fromScript ? static_cast<KV::UiDriver&>(scripted) : terminal,
                       fromScript ? &scripted : nullptr))
        return 1;

    std::istream& commands = fromScript && !scriptOnInput ? static_cast<std::istream&>(script) : std::cin;
    int status = RunCommands(session, commands, !fromScript && InputIsTerminal(), options.script);
    session.Finish();
    if (status == 0 && !session.ScriptAnsweredAll())
        status = 3;
    // A report that cannot be written as asked is a fault the office's check must see.
    if (status == 0 && options.dryRun)
        status = session.DryRunStatus() < 0 ? 2 : session.DryRunStatus();
    return status;
}

} // namespace kvhost::cli
