// Shows the help file VELTRANA.chm: at its table of contents, or at a context number.
#pragma once

#include <QString>

namespace app {

class HelpViewer {
public:
    virtual ~HelpViewer() = default;
    // Each returns an empty text when the viewer was started, otherwise what to tell the user.
    virtual QString showContents() = 0;
    virtual QString showContext(int context) = 0;
};

// Opens the file with xchm ("xchm <file>", "xchm -c <context> <file>"), started detached so that
// it may stay open after the program ends. One viewer at a time: while the one it started is
// open, asking again brings that one to the front (under X11).
class XchmHelpViewer : public HelpViewer {
public:
    explicit XchmHelpViewer(QString helpFile) : m_helpFile(std::move(helpFile)) {}
    QString showContents() override;
    QString showContext(int context) override;

private:
    QString launch(const QStringList& arguments);
    QString m_helpFile;
    qint64 m_viewer = 0;  // the process started last
};

// Brings the top-level windows of process `pid` to the front through the window manager; false
// when it has none (or there is no X11).
bool raiseWindowsOf(qint64 pid);

}  // namespace app
