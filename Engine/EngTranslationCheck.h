// EngTranslationCheck.h - a diagnostic for translators: compares the current language's texts with the
// English texts and writes the differences into the log (missing or unfinished texts, texts English
// does not have, tokens defined twice). A translated sub-text beginning with "^" counts as not
// translated. The texts are left as they were.
#pragma once

// Runs the check (EngLanguagesInitFinished runs it when the current language is not English).
void EngLangCheckTranslation();
// text with every line feed written as backslash and n, carriage returns dropped and, with quotes, every
// double quote as a single quote: the escaped form of the language files. A new block (free with
// EngFree); null (BAPA) for a null text.
char* EngLangChangeNewLinesToSlashNsInString(const char* text, char quotes);
