#!/usr/bin/env python3
"""The quiz's web page in a real headless Chromium: quizrun --html writes it from a TSCII
quiz; a small driver script added to a copy of the page clicks the answers as a reader
would and reports what the page shows. Answering every question right gives the full
score; a wrong answer shows its verdict and feedback and lands in the list at the end;
"Try again" starts over.

usage: quiz_page_browser_test.py QUIZRUN MATRIX-FOLDER
Exits 77 (skipped) when Chromium is not installed."""

import html
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

SEP = b"\x80"
TAMIL = b"\xbe\xc1\xa2\xfa"      # "தமிழ்" in TSCII
KAI = b"\xa8\xb8"                 # "கை": its sign is written before the consonant


def record(question, answers):
    fields = [question]
    for text, feedback, correct in answers + [(b"", b"", False)] * (5 - len(answers)):
        fields += [text, feedback, b"1" if correct else b"0"]
    return SEP.join(fields)


QUESTIONS = [
    (TAMIL + b" one?", [(b"wrong " + KAI, b"not " + KAI, False), (TAMIL, b"yes " + TAMIL, True)]),
    (b"two <b>&amp;</b>?", [(b"right", b"well done", True), (b"wrong", b"no", False)]),
]


def qtd():
    lines = [b"Quorel Tutor Version 0.1.0.0", TAMIL + b" quiz", b"author", b"a@example.com", b"1",
             b"<IntroText>", b"intro " + TAMIL, b"</IntroText>",
             b"<Reading>", b"reading", b"passage " + KAI, b"</Reading>", b"<QData>"]
    for question, answers in QUESTIONS:
        lines += [b"<QI>", record(question, answers), b"</QI>"]
    lines.append(b"</QData>")
    return b"\r\n".join(lines) + b"\r\n"


# Chooses, for each question (by its shown text), the answer with the given text, reads
# what the page shows after each step, then presses "Try again".
DRIVER = """
<script>
(function () {
  var choices = %s, steps = [], byId = function (id) { return document.getElementById(id); };
  for (var n = 0; n < 10 && !byId("question-box").hidden; n++) {
    var shown = byId("question-text").textContent, want = choices[shown], clicked = false;
    var buttons = byId("answers").querySelectorAll("button");
    for (var i = 0; i < buttons.length; i++) {
      if (buttons[i].textContent === want) { buttons[i].click(); clicked = true; break; }
    }
    steps.push({question: shown, clicked: clicked, verdict: byId("verdict").textContent,
                feedback: byId("feedback").textContent});
    byId("next").click();
  }
  var wrong = [];
  var items = byId("wrong-list").querySelectorAll("li");
  for (var k = 0; k < items.length; k++) wrong.push([items[k].value, items[k].textContent]);
  var result = {title: byId("title").textContent, documentTitle: document.title,
                intro: byId("intro").textContent, passage: byId("passage").textContent,
                steps: steps, score: byId("score").textContent, wrong: wrong,
                wrongShown: !byId("wrong-box").hidden};
  byId("again").click();
  result.afterAgain = byId("progress").textContent + " / " + byId("question-text").textContent;
  var out = document.createElement("pre");
  out.id = "driver-result";
  out.textContent = JSON.stringify(result);
  document.body.appendChild(out);
})();
</script>
"""


def run_page(chromium, page, choices, scratch, name):
    driven = page.replace("</body>", DRIVER % json.dumps(choices) + "</body>")
    path = os.path.join(scratch, name + ".html")
    with open(path, "w", encoding="utf-8") as f:
        f.write(driven)
    profile = tempfile.mkdtemp(dir=scratch)
    command = [chromium, "--headless", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
               "--disable-background-networking", "--disable-component-update", "--disable-sync",
               "--no-first-run", "--user-data-dir=" + profile, "--dump-dom", "file://" + path]
    done = subprocess.run(command, capture_output=True, timeout=180)
    dom = done.stdout.decode("utf-8")
    found = re.search(r'<pre id="driver-result">(.*?)</pre>', dom, re.S)
    if not found:
        sys.exit("no result from the page (chromium exit %d):\n%s\n%s"
                 % (done.returncode, dom[-2000:], done.stderr.decode("utf-8", "replace")[-2000:]))
    return json.loads(html.unescape(found.group(1)))


def check(label, actual, expected, failures):
    if actual != expected:
        failures.append("%s: %r, expected %r" % (label, actual, expected))


def main():
    quizrun, matrices = sys.argv[1], sys.argv[2]
    chromium = shutil.which("chromium") or shutil.which("chromium-browser")
    if not chromium:
        print("SKIP: chromium is not installed (apt-get install chromium)")
        return 77
    with tempfile.TemporaryDirectory() as scratch:
        source = os.path.join(scratch, "quiz.qtd")
        with open(source, "wb") as f:
            f.write(qtd())
        page_path = os.path.join(scratch, "quiz.html")
        env = dict(os.environ, TAVEL_HOME=matrices)
        subprocess.run([quizrun, "--html", source, page_path], check=True, env=env, timeout=60)
        with open(page_path, encoding="utf-8") as f:
            page = f.read()

        failures = []
        q1, q2 = "தமிழ் one?", "two <b>&amp;</b>?"
        right = run_page(chromium, page, {q1: "தமிழ்", q2: "right"}, scratch, "right")
        check("title", right["title"], "தமிழ் quiz", failures)
        check("document title", right["documentTitle"], "தமிழ் quiz", failures)
        check("intro", right["intro"], "intro தமிழ்", failures)
        check("passage", right["passage"], "passage கை", failures)
        check("questions asked", [s["question"] for s in right["steps"]], [q1, q2], failures)
        check("answers found", [s["clicked"] for s in right["steps"]], [True, True], failures)
        check("verdicts", [s["verdict"] for s in right["steps"]], ["Correct!", "Correct!"], failures)
        check("feedback", right["steps"][0]["feedback"], "yes தமிழ்", failures)
        check("full score", right["score"], "Your score is 2 / 2 (100%)", failures)
        check("no wrong list", (right["wrong"], right["wrongShown"]), ([], False), failures)

        wrong = run_page(chromium, page, {q1: "wrong கை", q2: "right"}, scratch, "wrong")
        check("wrong verdict", wrong["steps"][0]["verdict"], "Sorry, that is not right.", failures)
        check("wrong feedback", wrong["steps"][0]["feedback"], "not கை", failures)
        check("score with one wrong", wrong["score"], "Your score is 1 / 2 (50%)", failures)
        check("wrong list", (wrong["wrong"], wrong["wrongShown"]), ([[1, q1]], True), failures)
        check("try again", wrong["afterAgain"], "Question 1 of 2 / " + q1, failures)

        for failure in failures:
            print("FAIL", failure)
        if failures:
            return 1
        print("quiz page: full score when all right, feedback and wrong list when wrong")
        return 0


if __name__ == "__main__":
    sys.exit(main())
