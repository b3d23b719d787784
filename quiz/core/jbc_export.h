// Export of a quiz as a multiple-choice exercise file (".jbc") for the quiz runner.
#pragma once

#include <filesystem>
#include <string>

#include "quiz/core/quiz_document.h"
#include "tavel/result.h"

namespace tavel::quiz {

// The two addresses the exercise page sends results to. They are the user's settings;
// the defaults are placeholders to be replaced.
struct JbcExportOptions {
  std::string formmail_url = "http://www.example.com/cgi-bin/formmail.pl";
  std::string email = "quiz@example.com";
};

// The document's path with the extension ".jbc": the name the save dialog suggests.
std::filesystem::path SuggestedJbcPath(const std::filesystem::path& document_path);

// The export file's bytes (CR LF line ends). Texts are written as their bytes; the file
// declares ISO-8859-1 so every byte reads back as itself.
std::string JbcText(const QuizDocument& document, const JbcExportOptions& options = {});

// Writes the export through a temporary file; "Error opening file " + path on failure.
Status ExportJbc(const QuizDocument& document, const std::filesystem::path& path,
                 const JbcExportOptions& options = {});

}  // namespace tavel::quiz
