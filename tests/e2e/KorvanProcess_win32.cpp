#include "KorvanProcess.h"

#include <windows.h>

#include "kvplatform/IO.h"

namespace e2e {
namespace {

// One word of a command line as the C runtime's parser reads it back: quoted, with
// the backslashes before a quote doubled.
std::wstring Quoted(const std::wstring& word)
{
    // Backslashes are held back until the next character shows whether they must be doubled. The
    // word a\"b becomes "a\\\"b": one backslash before a quote turns into three.
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : word) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

// Sharing lets the test read the file while the child still writes it. CREATE_ALWAYS empties what
// an earlier run in the same folder left.
HANDLE CreateOutputFile(const std::string& path, SECURITY_ATTRIBUTES* inherit)
{
    return CreateFileW(IO::PathFromUtf8(path).wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Wine, with many programs starting at once, may refuse a start that it makes a moment
// later (ERROR_INTERNAL_ERROR); a test watches the session, not its start. Any other
// refusal, or this one five times, is the start's fault, left in GetLastError.
bool StartProcess(std::wstring& commandLine, STARTUPINFOW& startup, PROCESS_INFORMATION* info)
{
    for (int attempt = 1;; ++attempt) {
        if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, info))
            return true;
        if (GetLastError() != ERROR_INTERNAL_ERROR || attempt == 5)
            return false;
        Sleep(200);
    }
}

} // namespace

struct KorvanProcess::Child {
    HANDLE process = nullptr;
    HANDLE input = nullptr;
    int exitStatus = -1;

    // Once the child has ended, its status is kept.
    bool Ended(DWORD wait)
    {
        if (process == nullptr)
            return true;
        if (WaitForSingleObject(process, wait) != WAIT_OBJECT_0)
            return false;
        DWORD code = 0;
        // The status must be fetched before the handle is closed. Later calls return at once and
        // leave it as it is.
        exitStatus = GetExitCodeProcess(process, &code) ? int(code) : -1;
        CloseHandle(process);
        process = nullptr;
        return true;
    }

    void CloseInput()
    {
        if (input != nullptr)
            CloseHandle(input);
        input = nullptr;
    }
};

KorvanProcess::KorvanProcess(const std::vector<std::string>& args, const std::string& folder,
                             const std::string& program)
    : child_(std::make_unique<Child>()), outputPath_(folder + "/korvan.out"), errorsPath_(folder + "/korvan.err")
{
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
        startFault_ = "CreatePipe (error " + std::to_string(GetLastError()) + ")";
        return;
    }
    SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, 0);  // only the child's end is inherited
    HANDLE output = CreateOutputFile(outputPath_, &inherit);
    HANDLE errors = CreateOutputFile(errorsPath_, &inherit);

    std::wstring commandLine = Quoted(IO::PathFromUtf8(program).wstring());
    for (const std::string& arg : args)
        commandLine += L" " + Quoted(IO::PathFromUtf8(arg).wstring());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = readEnd;
    startup.hStdOutput = output;
    startup.hStdError = errors;
    PROCESS_INFORMATION info{};
    if (output == INVALID_HANDLE_VALUE || errors == INVALID_HANDLE_VALUE)
        startFault_ = "its output files in " + folder + " (error " + std::to_string(GetLastError()) + ")";
    else if (!StartProcess(commandLine, startup, &info))
        startFault_ = "CreateProcessW " + program + " (error " + std::to_string(GetLastError()) + ")";
    else
        started_ = true;
    if (started_) {
        CloseHandle(info.hThread);
        child_->process = info.hProcess;
    }
    for (HANDLE handle : {readEnd, output, errors})
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    child_->input = writeEnd;
}

KorvanProcess::~KorvanProcess()
{
    // Killed before its input ends: the end of input would let it end its session
    // cleanly first, and a test of a killed session would test a clean one.
    if (child_->process != nullptr) {
        TerminateProcess(child_->process, 1);
        child_->Ended(INFINITE);
    }
    child_->CloseInput();
}

bool KorvanProcess::Send(const std::string& text)
{
    size_t sent = 0;
    while (child_->input != nullptr && sent < text.size()) {
        DWORD n = 0;
        // One call may take only part of the text, so the loop goes on from `sent`.
        if (!WriteFile(child_->input, text.data() + sent, DWORD(text.size() - sent), &n, nullptr) || n == 0)
            return false;
        sent += n;
    }
    return child_->input != nullptr;
}

int KorvanProcess::Finish()
{
    // A child that reads to the end of its input would not end while this pipe is open.
    child_->CloseInput();
    child_->Ended(INFINITE);
    return child_->exitStatus;
}

bool KorvanProcess::Running()
{
    // A wait of 0 only polls. If the child has ended, this also stores its status for a later
    // Finish.
    return !child_->Ended(0);
}

} // namespace e2e
