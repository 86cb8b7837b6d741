// Stand-in for the host's command context (BrevixCommandContext): where a command or a
// message belongs (project, editor, design editor instance) and a command name.
#pragma once

#include "platform/host/core/AString.h"

// Host interfaces, defined by the host's design framework.
class IProject;
class IEditor;
class IDesignEditorInstance;

class BrevixCommandContext {
public:
    BrevixCommandContext() = default;
    BrevixCommandContext(IProject* project, IEditor* editor, IDesignEditorInstance* designInstance,
                         const AString& text = AString())
        : project_(project), editor_(editor), designInstance_(designInstance), text_(text) {}

    IProject* GetProject() const { return project_; }
    IEditor* GetEditor() const { return editor_; }
    IDesignEditorInstance* GetDesignInstance() const { return designInstance_; }
    const AString& GetText() const { return text_; }

    bool operator==(const BrevixCommandContext& o) const {
        return project_ == o.project_ && editor_ == o.editor_ && designInstance_ == o.designInstance_ && text_ == o.text_;
    }

private:
    IProject* project_ = nullptr;
    IEditor* editor_ = nullptr;
    IDesignEditorInstance* designInstance_ = nullptr;
    AString text_;
};
