#pragma once
// What the browser host asks of the page (web/keep.js, page.js) to lose no practice and to start
// the program again in place: the copy of the practice under way in the browser's storage, the
// copies pages no longer open left, and the words of the next start.
#include <string>
#include <vector>

#include "host/web/web_keep.h"
#include "host/web/web_start.h"

namespace host::page {

// This run's copy of its practice, in place of the one kept before.
void KeepPractice(const LeftPractice& practice);
// This run's copy goes, once the copy of drive C: under way is in the browser's storage.
void DropPractice();
// Whether leaving the page would end a practice with answers early: the page then asks first.
void SayPractising(bool underWay);
// The copies of practices whose pages went (a reload, a closed tab, a crash), taken by this page.
std::vector<LeftPractice> LeftPractices();
// They stand in drive C:'s files: their copies go once the browser's storage holds those.
void LeftPracticesAdded();
// Lines on what was not kept, for the page's line of trouble.
void SayTrouble(const std::string& lines);
// The start was refused for a word.
void Refused(const StartRefusal& refusal);
// The words of the next run: at once after the program's own end (0), else once the student asks.
std::vector<std::string> NextStart(int code);

}  // namespace host::page
