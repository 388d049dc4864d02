#pragma once

#include "platform/mfc/afxwin.h"

// Names a file about to be saved into a library folder and takes the comment
// the folder keeps for it. The caller sets the caption, the proposed name and
// comment, a note and whether the audio-name option is offered, then reads
// back what was typed; the dialog checks nothing and writes nothing.
class CFileAndCommentDlg : public CDialogEx
{
    DECLARE_DYNAMIC(CFileAndCommentDlg)

public:
    static constexpr UINT IDD = 320;

    explicit CFileAndCommentDlg(CWnd* parent = nullptr);

    CString fileName;
    CString comment;
    CString caption; // empty: the template's title stays
    CString note;
    bool offerIncludeAudioName = false;
    int includeAudioName = 1;

    CButton includeAudioNameCheck;
    CStatic noteText;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
};
