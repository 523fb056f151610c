/*
 * Carries practices, start words and messages between the C++ code and the page's clavimarPage
 * object. Texts going out are C strings that the script copies into its own strings during the
 * call. Lists coming in take two steps: an async call fills clavimarPage.texts and returns a
 * count, then Text fetches each item by index. Both async calls replace that one list, so it must
 * be read to its end before the next of them runs.
 */
#include "host/web/web_keep_page.h"

#include <emscripten.h>

EM_JS(void, clavimar_keep_practice, (const char* started, const char* questionsName, const char* historyName,
                                     const char* questions, const char* history), {
  clavimarPage.keepPractice({started : UTF8ToString(started), questionsName : UTF8ToString(questionsName),
                             historyName : UTF8ToString(historyName), questions : UTF8ToString(questions),
                             history : UTF8ToString(history)});
});

EM_JS(void, clavimar_drop_practice, (), { clavimarPage.dropPractice(); });

EM_JS(void, clavimar_say_practising, (int underWay), { clavimarPage.practising = underWay != 0; });

// The page's answers that are lists of texts wait in clavimarPage.texts, each taken by its index.
EM_ASYNC_JS(int, clavimar_left_practices, (), {
  const left = await clavimarPage.leftPractices();
  clavimarPage.texts = [].concat(...left.map((p) => [p.started, p.questionsName, p.historyName, p.questions, p.history]));
  return left.length;
});

// The C++ caller is suspended until the page's promise resolves, and the page can handle other
// events meanwhile.
EM_ASYNC_JS(int, clavimar_next_start, (int code), {
  clavimarPage.texts = await clavimarPage.nextStart(code);
  return clavimarPage.texts.length;
});

// Counts UTF-8 bytes, not characters, plus one for the closing zero: "é" gives 3.
EM_JS(int, clavimar_text_size, (int index), { return lengthBytesUTF8(String(clavimarPage.texts[index])) + 1; });

EM_JS(void, clavimar_text, (int index, char* text, int size), {
  stringToUTF8(String(clavimarPage.texts[index]), text, size);
});

EM_JS(void, clavimar_left_added, (), { clavimarPage.leftAdded(); });

EM_JS(void, clavimar_say_trouble, (const char* lines), { clavimarPage.sayTrouble(UTF8ToString(lines)); });

EM_JS(void, clavimar_refused, (const char* word, const char* said), {
  clavimarPage.refused(UTF8ToString(word), UTF8ToString(said));
});

namespace host::page {

namespace {

// The buffer has room for the zero that stringToUTF8 writes, and the last resize takes it off
// again, so an empty text goes from 1 byte to 0. An index past the list gives the word
// "undefined", not an error.
std::string Text(int index) {
  std::string text(static_cast<size_t>(clavimar_text_size(index)), '\0');
  clavimar_text(index, text.data(), static_cast<int>(text.size()));
  text.resize(text.size() - 1);
  return text;
}

}  // namespace

void KeepPractice(const LeftPractice& practice) {
  clavimar_keep_practice(practice.Started.c_str(), practice.QuestionsName.c_str(), practice.HistoryName.c_str(),
                         practice.Questions.c_str(), practice.History.c_str());
}

void DropPractice() { clavimar_drop_practice(); }
void SayPractising(bool underWay) { clavimar_say_practising(underWay ? 1 : 0); }

std::vector<LeftPractice> LeftPractices() {
  // Must match the number and order of the fields that clavimar_left_practices flattens: the third
  // practice starts at text 10.
  constexpr int FieldsEach = 5;
  // This count is of practices, not texts: a return of 2 means ten texts wait.
  std::vector<LeftPractice> left(static_cast<size_t>(clavimar_left_practices()));
  for (size_t i = 0; i < left.size(); ++i) {
    const int at = static_cast<int>(i) * FieldsEach;
    left[i] = {.Started = Text(at),
               .QuestionsName = Text(at + 1),
               .HistoryName = Text(at + 2),
               .Questions = Text(at + 3),
               .History = Text(at + 4)};
  }
  return left;
}

void LeftPracticesAdded() { clavimar_left_added(); }
void SayTrouble(const std::string& lines) { clavimar_say_trouble(lines.c_str()); }
void Refused(const StartRefusal& refusal) { clavimar_refused(refusal.Word.c_str(), refusal.Said.c_str()); }

std::vector<std::string> NextStart(int code) {
  // Here the count is of the texts themselves, so the index needs no scaling.
  std::vector<std::string> words(static_cast<size_t>(clavimar_next_start(code)));
  for (size_t i = 0; i < words.size(); ++i) words[i] = Text(static_cast<int>(i));
  return words;
}

}  // namespace host::page
