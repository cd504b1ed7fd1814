// Highlights the menu entry of the current page.
document.addEventListener("DOMContentLoaded", function () {
  var here = window.location.pathname;
  var links = document.querySelectorAll(".menu a");
  for (var i = 0; i < links.length; i++) {
    if (links[i].getAttribute("href") === here) links[i].className = "current";
  }
});
